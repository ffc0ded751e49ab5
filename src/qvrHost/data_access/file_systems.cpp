/*
 * Turns a df listing into one record per file system, splitting each line into words and scaling
 * the three sizes to MB.
 */
#include "qvrHost/data_access/file_systems.h"

#include "common/util/text.h"

std::vector<netsnmp_fsys_info> parse_file_systems(std::string_view listing, DfUnit unit)
{
    enum Column { name, size, used, available, percentage, mount_point, columns };
    const auto megabytes = [unit](std::string_view word) {
        // The division drops the remainder: 1572864 bytes come out as 1 MB.
        return text::number<std::uint64_t>(word) / (unit == DfUnit::bytes ? 1024 * 1024 : 1024);
    };

    std::vector<netsnmp_fsys_info> file_systems;
    const std::vector<std::string_view> lines = text::lines(listing, 1);
    for (std::uint32_t position = 0; position < lines.size(); ++position) {
        const std::vector<std::string_view> words = text::words(lines[position]);
        // A line with fewer than six words is left out but keeps its number, so if the second line
        // is short the indexes run 0, 2, 3.
        if (words.size() < columns)
            continue;
        file_systems.push_back({
            .index = position,
            .path = std::string(words[name]),
            .device = std::string(words[mount_point]),
            .size = megabytes(words[size]),
            .used = megabytes(words[used]),
            .avail = megabytes(words[available]),
            .minpercent = unit == DfUnit::bytes ? text::number(words[percentage]) : 0,
        });
    }
    return file_systems;
}
