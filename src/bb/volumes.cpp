#include "bb/volumes.h"

#include "bb/debug_log.h"
#include "bb/log_record.h"
#include "bb/system_command.h"
#include "common/util/text.h"

#include <cctype>

namespace {

const std::string list_command = "localcli storage filesystem list";
constexpr int heading_lines = 2;

constexpr std::size_t max_name_length = 63;
constexpr std::size_t max_percentage_length = 7;
constexpr std::uint64_t megabyte = 1 << 20;

struct {
    std::vector<osvoltbl> volumes;
    bool volInit = false;
} state;

// A column runs from where its title begins to where the next one does.
std::string_view cell(std::string_view header, std::string_view line, std::string_view title,
                      std::string_view next_title)
{
    const auto start_of = [header](std::string_view piece) {
        return text::contains(header, piece) ? header.find(piece) : 0;
    };
    return text::trim(text::from(line.substr(0, start_of(next_title)), start_of(title)));
}

std::optional<std::string> run_listing(const std::string& command)
{
    auto output = SystemCommand(command);
    if (!output)
        LOG("BB_GET_OS_VOLUME_DATA: system cmd failed\n");
    return output;
}

// Asks for all volumes when their number has changed.
bool listing_needed()
{
    const auto count = run_listing(list_command + " | wc -l");
    if (!count)
        return false;
    if (count->empty())
        return true;
    if (!std::isdigit(static_cast<unsigned char>(count->front()))) {
        LOG("BB_GET_OS_VOLUME_DATA: unexpected value in cmd output. Cmd may have failed. "
            "Skip proc.\n");
        return false;
    }
    if (text::number(*count) - heading_lines == std::ssize(state.volumes))
        return false;
    state.volInit = true;
    state.volumes.clear();
    return true;
}

void BB_LOG_VOL_INFORMATION()
{
    if (state.volumes.empty())
        LOG("BB_LOG_VOL_INFO():: OS Volume Table is NULL.  Nothing to log.\n");
    for (const osvoltbl& volume : state.volumes)
        LogRecord(BB_CODE_YVK_OS_LOGICAL_DISK,
                  bytes::of(BB_YVK_OSVolume{volume.Index, volume.MaxCapacity}),
                  {volume.VolumeIdentifier, volume.VolumeName, volume.CapacityUnit});
}

void BB_GET_OS_VOLUME_DATA()
{
    if (!state.volInit && !listing_needed())
        return;
    if (const auto listing = run_listing(list_command)) {
        state.volumes = parse_volumes(*listing);
        BB_LOG_VOL_INFORMATION();
    }
}

// True when it differs from what was noted for a known volume.
bool note_usage(const BB_YVK_Volume_Utilization& usage)
{
    const auto volume = std::ranges::find(state.volumes, bytes::text(usage.VolumeIdentifier),
                                          &osvoltbl::VolumeIdentifier);
    if (volume == state.volumes.end() || volume->Utilization == usage.Utilization)
        return false;
    volume->Utilization = usage.Utilization;
    return true;
}

void BB_LOG_VOL_USAGE()
{
    if (state.volumes.empty()) {
        LOG("BB_LOG_VOL_USAGE():  No volumes detected. Nothing to log. Returning...\n");
        return;
    }
    const auto listing = SystemCommand("df -u");
    if (!listing) {
        LOG("BB_LOG_VOL_USAGE: system cmd failed\n");
        return;
    }
    for (const BB_YVK_Volume_Utilization& usage : parse_volume_usage(*listing))
        if (note_usage(usage) || state.volInit)
            LogRecord(BB_CODE_YVK_VOLUME_USAGE, bytes::of(usage));
}

} // namespace

std::vector<osvoltbl> parse_volumes(std::string_view listing)
{
    const std::string_view header = text::Lines(listing).line();
    std::vector<osvoltbl> volumes;
    for (const std::string_view line : text::lines(listing, heading_lines)) {
        const auto size = text::number<std::uint64_t>(cell(header, line, "Size", "Free"));
        volumes.push_back({
            .Index = static_cast<std::uint16_t>(volumes.size() + 1),
            .MaxCapacity = size > megabyte ? size / megabyte : size,
            .VolumeIdentifier = text::cut(cell(header, line, "UUID", "Mounted"), max_name_length),
            .VolumeName = text::cut(cell(header, line, "Volume", "UUID"), max_name_length),
            .CapacityUnit = size > megabyte ? "MB" : "Bytes",
        });
    }
    return volumes;
}

std::vector<BB_YVK_Volume_Utilization> parse_volume_usage(std::string_view listing)
{
    std::vector<BB_YVK_Volume_Utilization> usages;
    for (const std::string_view line : text::lines(listing, 1)) {
        BB_YVK_Volume_Utilization& usage = usages.emplace_back();
        const std::string_view percentage = text::word(line, 4).substr(0, max_percentage_length);
        if (text::contains(percentage, "%"))
            usage.Utilization = static_cast<std::uint8_t>(text::number(percentage));
        if (text::contains(line, "/"))
            bytes::store(usage.VolumeIdentifier, text::trim(line.substr(line.rfind('/') + 1)));
    }
    return usages;
}

void request_all_volumes()
{
    state.volInit = true;
}

bool all_volumes_requested()
{
    return state.volInit;
}

void bb_get_volumes()
{
    if (state.volInit)
        state.volumes.clear();
    BB_GET_OS_VOLUME_DATA();
    BB_LOG_VOL_USAGE();
    state.volInit = false;
}
