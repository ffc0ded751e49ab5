// The HBA API's configuration file: a vendor library on each line, by name and path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HbaConfEntry {
    std::string LibraryName;
    std::string LibraryPath;

    bool operator==(const HbaConfEntry&) const = default;
};

std::vector<HbaConfEntry> parse_hba_conf(std::string_view content);
