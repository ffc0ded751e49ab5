#include "bb/volumes.h"

#include "bb/debug_log.h"
#include "bb/log_record.h"
#include "bb/system_command.h"
#include "common/util/text.h"

#include <algorithm>
#include <optional>

namespace {

const std::string list_command = "localcli storage filesystem list";
constexpr int heading_lines = 2;

constexpr std::size_t max_name_length = 63;
constexpr std::size_t max_percentage_length = 7;
constexpr std::uint64_t megabyte = 1 << 20;

struct {
    std::vector<osvoltbl> volumes;
    bool volInit = false;
    // A full listing logs the usage of mount points outside the list as well. Until all of those
    // are in the log, the identifiers of the ones that are.
    bool unlisted_due = false;
    std::vector<std::string> unlisted_logged;
    // The last pass could not read or log everything.
    bool retry = false;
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

// The count of the volumes comes from the same run as the volumes: a listing that failed is no
// reading, and not a host without volumes. Nor is one without the dashes under its titles.
std::optional<std::string> read_volume_listing()
{
    auto listing = SystemCommand(list_command);
    if (listing) {
        text::Lines lines(*listing);
        lines.skip(heading_lines - 1);
        if (!lines.line().starts_with('-'))
            listing.reset();
    }
    if (!listing)
        LOG("BB_GET_OS_VOLUME_DATA: system cmd failed\n");
    return listing;
}

// All volumes are logged anew when their number has changed.
void take_volumes(std::vector<osvoltbl> volumes)
{
    if (!state.volInit && volumes.size() == state.volumes.size())
        return;
    state.volInit = true;
    state.volumes = std::move(volumes);
    state.unlisted_due = true;
    state.unlisted_logged.clear();
}

// True once every volume's record is in the log.
bool BB_LOG_VOL_INFORMATION()
{
    if (state.volumes.empty())
        LOG("BB_LOG_VOL_INFO():: OS Volume Table is NULL.  Nothing to log.\n");
    bool all_logged = true;
    for (osvoltbl& volume : state.volumes) {
        if (!volume.described)
            volume.described =
                LogRecord(BB_CODE_YVK_OS_LOGICAL_DISK,
                          bytes::of(BB_YVK_OSVolume{volume.Index, volume.MaxCapacity}),
                          {volume.VolumeIdentifier, volume.VolumeName, volume.CapacityUnit});
        all_logged = all_logged && volume.described;
    }
    return all_logged;
}

// A known volume's usage is logged when it differs from what is in the log, or all of it with a
// full listing; that of other mount points only with a full listing.
bool usage_due(const BB_YVK_Volume_Utilization& usage, osvoltbl* volume)
{
    if (volume)
        return state.volInit || !volume->usage_logged || volume->Utilization != usage.Utilization;
    return state.volInit ||
           (state.unlisted_due &&
            std::ranges::find(state.unlisted_logged, bytes::text(usage.VolumeIdentifier)) ==
                state.unlisted_logged.end());
}

// True once the usage listing has been read and every record that was due is in the log.
bool BB_LOG_VOL_USAGE()
{
    if (state.volumes.empty()) {
        LOG("BB_LOG_VOL_USAGE():  No volumes detected. Nothing to log. Returning...\n");
        return true;
    }
    const auto listing = SystemCommand("df -u");
    if (!listing) {
        LOG("BB_LOG_VOL_USAGE: system cmd failed\n");
        return false;
    }
    bool all_logged = true;
    for (const BB_YVK_Volume_Utilization& usage : parse_volume_usage(*listing)) {
        const std::string identifier(bytes::text(usage.VolumeIdentifier));
        const auto found =
            std::ranges::find(state.volumes, identifier, &osvoltbl::VolumeIdentifier);
        osvoltbl* volume = found == state.volumes.end() ? nullptr : &*found;
        if (!usage_due(usage, volume))
            continue;
        // What the log refused is not what it holds.
        if (!LogRecord(BB_CODE_YVK_VOLUME_USAGE, bytes::of(usage)))
            all_logged = false;
        else if (volume) {
            volume->Utilization = usage.Utilization;
            volume->usage_logged = true;
        } else
            state.unlisted_logged.push_back(identifier);
    }
    if (all_logged)
        state.unlisted_due = false;
    return all_logged;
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

bool volume_pass_due()
{
    return state.volInit || state.retry;
}

void bb_get_volumes()
{
    const auto listing = read_volume_listing();
    if (listing)
        take_volumes(parse_volumes(*listing));
    bool made = listing && BB_LOG_VOL_INFORMATION();
    // Without a listing, a list that is to be replaced is not to be logged either.
    if (listing || !state.volInit)
        made = BB_LOG_VOL_USAGE() && made;
    if (listing)
        state.volInit = false;
    state.retry = !made;
}
