#include "qvrFca/data_access/hba_conf.h"

#include "common/util/text.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t max_line_length = 511;
constexpr std::size_t max_name_length = 63;
constexpr std::size_t max_path_length = 255;

bool is_path_character(unsigned char character)
{
    return std::isalnum(character) || character == '_' || character == '-' || character == '.' ||
           character == '/';
}

} // namespace

std::vector<HbaConfEntry> parse_hba_conf(std::string_view content)
{
    std::vector<HbaConfEntry> entries;
    for (const std::string_view line : text::lines(content)) {
        // What is too long is left out, not cut: part of a path could name another library.
        if (line.starts_with('#') || line.size() > max_line_length)
            continue;

        const std::string_view name = text::before(line, text::contains(line, "\t") ? "\t" : " ");
        const std::string_view rest = text::from(line, line.find_first_not_of(" \t", name.size()));
        const std::string path(rest.begin(), std::ranges::find_if_not(rest, is_path_character));
        if (!name.empty() && !path.empty() && path.size() <= max_path_length)
            entries.push_back({text::cut(name, max_name_length), path});
    }
    return entries;
}
