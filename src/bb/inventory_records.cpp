#include "bb/inventory_records.h"

#include "bb/debug_log.h"
#include "bb/log_record.h"
#include "common/collector/data_set.h"
#include "common/software/inventory.h"
#include "common/util/files.h"
#include "common/util/text.h"

namespace {

constexpr std::size_t count_line = 1;

constexpr std::size_t max_text_length = 127;
constexpr std::size_t max_file_length = 255;
constexpr std::size_t max_locations_length = 510;
constexpr std::size_t max_stamp_word_length = 63;

const char* service_vendor(std::string_view name)
{
    const bool ours = text::contains_any(name, {"lumq", "woxd", "yvkd", "yvk-"});
    return ours ? "Zorvex Lunder Enterprise" : "VMware";
}

bool log_list(BB_YVK_Codes code, const InventoryRecords& records)
{
    bool any_logged = false;
    for (const std::vector<std::string>& strings : records) {
        BB_YVK_InventoryData data{};
        if (&strings == &records.front())
            data.Flags |= BB_YVK_InventoryData::First;
        if (&strings == &records.back())
            data.Flags |= BB_YVK_InventoryData::Last;
        any_logged |= LogRecord(code, bytes::of(data), strings);
    }
    return any_logged;
}

} // namespace

InventoryRecords parse_driver_listing(std::string_view listing)
{
    enum Field { name, file, time_stamp, version, vendor, locations, field_count };

    InventoryRecords records;
    for (const std::string_view line : text::lines(listing, count_line)) {
        // The blanks around the bars stay: the log's readers know the fields that way.
        std::vector<std::string_view> fields = text::split(line, '|');
        fields.resize(field_count);
        records.push_back({
            text::cut(fields[name], max_text_length),
            text::cut(fields[file], max_file_length),
            text::cut(fields[version], max_text_length),
            text::cut(fields[time_stamp], max_text_length),
            text::cut(fields[vendor], max_text_length),
            text::cut(fields[locations], max_locations_length),
        });
    }
    return records;
}

InventoryRecords parse_service_listing(std::string_view listing)
{
    InventoryRecords records;
    for (std::string_view line : text::lines(listing, count_line)) {
        const std::string name = text::cut(text::take_word(line), max_text_length);
        const std::string file = text::cut(text::take_word(line), max_file_length);
        std::string time_stamp = text::cut(text::take_word(line), max_stamp_word_length) + " ";
        time_stamp += text::cut(text::take_word(line), max_stamp_word_length);
        records.push_back({name, file, "N/A", time_stamp, service_vendor(name)});
    }
    return records;
}

bool BB_LOG_DRIVER()
{
    const auto listing = files::take(data_file::drivers);
    if (!listing)
        LOG("BB_LOG_DRIVER: file open failed\n");
    return !listing || log_list(BB_CODE_YVK_DRIVER, parse_driver_listing(*listing));
}

bool BB_LOG_SERVICE()
{
    const auto listing = files::take(data_file::services);
    if (!listing)
        LOG("BB_LOG_SERVICE: failed\n");
    return !listing || log_list(BB_CODE_YVK_SERVICE, parse_service_listing(*listing));
}

bool BB_LOG_SOFTWARE()
{
    InventoryRecords records;
    for (const sw_table& bundle : get_software_installed_table())
        records.push_back({bundle.vendor, bundle.name, bundle.version, bundle.installdate});
    return log_list(BB_CODE_YVK_SOFTWARE, records);
}
