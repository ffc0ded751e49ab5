#include "bb/inventory_records.h"

#include "bb/debug_log.h"
#include "bb/log_record.h"
#include "common/collector/data_set.h"
#include "common/software/inventory.h"
#include "common/util/files.h"
#include "common/util/text.h"

#include <functional>
#include <optional>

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

struct InventoryRecord {
    BB_YVK_InventoryData data;
    std::vector<std::string> strings;
};

// The records of one kind that were read and are not yet in the log.
struct Unlogged {
    BB_YVK_Codes code;
    std::vector<InventoryRecord> records = {};
};

struct {
    Unlogged drivers{BB_CODE_YVK_DRIVER};
    Unlogged services{BB_CODE_YVK_SERVICE};
    Unlogged software{BB_CODE_YVK_SOFTWARE};
} state;

void take_reading(Unlogged& kind, const InventoryRecords& read)
{
    kind.records.clear();
    for (const std::vector<std::string>& strings : read) {
        BB_YVK_InventoryData data{};
        if (&strings == &read.front())
            data.Flags |= BB_YVK_InventoryData::First;
        if (&strings == &read.back())
            data.Flags |= BB_YVK_InventoryData::Last;
        kind.records.push_back({data, strings});
    }
}

// Keeps what the log refuses.
bool log_unlogged(Unlogged& kind)
{
    std::vector<InventoryRecord> refused;
    for (InventoryRecord& record : kind.records)
        if (!LogRecord(kind.code, bytes::of(record.data), record.strings))
            refused.push_back(std::move(record));
    kind.records = std::move(refused);
    return kind.records.empty();
}

// Reads only when nothing of the last reading is left to be logged. Nothing to read is no failure;
// a reading without records is.
bool log_kind(Unlogged& kind, const std::function<std::optional<InventoryRecords>()>& read)
{
    if (kind.records.empty()) {
        const auto records = read();
        if (!records)
            return true;
        take_reading(kind, *records);
        if (kind.records.empty())
            return false;
    }
    return log_unlogged(kind);
}

std::optional<InventoryRecords> read_listing(const char* file, const char* failure,
                                             InventoryRecords (*parse)(std::string_view))
{
    const auto listing = files::take(file);
    if (!listing) {
        LOG("%s", failure);
        return std::nullopt;
    }
    return parse(*listing);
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
    return log_kind(state.drivers, [] {
        return read_listing(data_file::drivers, "BB_LOG_DRIVER: file open failed\n",
                            parse_driver_listing);
    });
}

bool BB_LOG_SERVICE()
{
    return log_kind(state.services, [] {
        return read_listing(data_file::services, "BB_LOG_SERVICE: failed\n", parse_service_listing);
    });
}

bool BB_LOG_SOFTWARE()
{
    return log_kind(state.software, [] {
        InventoryRecords read;
        for (const sw_table& bundle : get_software_installed_table())
            read.push_back({bundle.vendor, bundle.name, bundle.version, bundle.installdate});
        return std::optional(read);
    });
}

void forget_unlogged_inventory()
{
    for (Unlogged* kind : {&state.drivers, &state.services, &state.software})
        kind->records.clear();
}
