// The running user worlds, as "ps -cu" lists them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProcessInfo {
    int pid = 0; // the world id
    int cartelid = 0;
    std::string pname;
    std::string ppath;
    std::string pprm;
};

// The worlds that belong to a cartel; nothing when the heading is not that of a process listing.
std::optional<std::vector<ProcessInfo>> parse_processes(std::string_view listing);
