/*
 * Extracts the local ATA disks from the device listing, and a disk's path state and rated
 * temperature from two other listings. parse_ata_disks looks for a disk's heading and then hands
 * its line reader to read_block, which moves the same reader on through the block. The identifier
 * in the heading is the text by which parse_path_state can find that disk's path.
 */
#include "qvrIde/data_access/listings.h"

#include "common/util/text.h"

namespace {

std::string identifier_in(std::string_view display_name)
{
    std::string_view identifier = text::word(text::after(display_name, "("));
    if (identifier.ends_with(')') || identifier.ends_with(':'))
        identifier.remove_suffix(1);
    return std::string(identifier);
}

// Reads up to the line "Is SSD". The lines before it may have "SSD" in a name.
bool read_block(text::Lines& lines, SataDisk& disk)
{
    while (const auto line = lines.next()) {
        const auto value = [&](std::string_view label) {
            return text::word(text::field(*line, label));
        };
        if (text::contains_ignoring_case(*line, "Size:")) {
            // A line that matches but yields no value must not wipe out a size read before.
            if (auto size = value("Size:"); !size.empty())
                disk.dSize = text::number(size);
        } else if (text::contains(*line, "Devfs")) {
            disk.sd_dev_name = value("Devfs Path:");
        } else if (text::contains(*line, "Model")) {
            disk.model = value("Model:");
        } else if (text::contains(*line, "Revision")) {
            disk.fwrev = value("Revision:");
        } else if (text::contains(*line, "SSD")) {
            // Tested last, so a line "Model: X SSD" has gone to the model branch and does not end
            // the block early.
            disk.ssd = text::contains(value("Is SSD:"), "true");
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<ListedDisk> parse_ata_disks(std::string_view devices)
{
    std::vector<ListedDisk> disks;
    text::Lines lines(devices);
    while (const auto line = lines.next()) {
        if (!text::contains_ignoring_case(*line, "Local ATA Disk"))
            continue;

        SataDisk disk;
        disk.diskNum = static_cast<int>(disks.size()) + 1;
        if (read_block(lines, disk))
            disks.push_back({identifier_in(*line), std::move(disk)});
    }
    return disks;
}

bool is_path_listing(std::string_view paths)
{
    return text::contains(paths, "State:") && paths.ends_with('\n');
}

std::string parse_path_state(std::string_view paths, std::string_view identifier)
{
    // An empty identifier is contained in every line and would match the first path of some other
    // disk.
    if (identifier.empty())
        return {};

    text::Lines lines(paths);
    while (const auto line = lines.find("sata.")) {
        if (!text::contains(*line, identifier))
            continue;
        // Moves on to the adapter line first, so the state taken is one that comes after it.
        lines.find("Adapter:");
        return std::string(text::word(text::field(lines.find("State:").value_or(""), "State:")));
    }
    return {};
}

int parse_rated_max_temp(std::string_view smart)
{
    constexpr std::size_t value_column = 30;
    const std::string_view line = text::Lines(smart).line();
    return text::contains(line, "N/A") ? 0 : text::number(text::from(line, value_column));
}
