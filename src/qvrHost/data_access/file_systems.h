// The mounted file systems, as df lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct netsnmp_fsys_info {
    std::uint32_t index = 0; // the line's position, from 0
    std::string path;        // the file system's name or type
    std::string device;      // its mount point
    std::uint64_t size = 0;  // in MB, as are the next two
    std::uint64_t used = 0;
    std::uint64_t avail = 0;
    int minpercent = 0; // used
};

// ESXi 5 and 6 count bytes; other hosts' blocks come without a percentage that we trust.
enum class DfUnit { bytes, kilobytes };

std::vector<netsnmp_fsys_info> parse_file_systems(std::string_view listing, DfUnit unit);
