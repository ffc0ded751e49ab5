// The processes of the host, as /proc shows them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sim {

struct Process {
    pid_t pid = 0;
    std::string name;
    char state = 'X';
    long context_switches = 0;
    // Processor time that it has had, from /proc/PID/schedstat.
    long long cpu_nanoseconds = 0;
    // Another process traces it, as a sanitizer's leak check at the exit does.
    bool traced = false;

    bool sleeping() const { return state == 'S'; }
    bool ended() const { return state == 'Z'; }
    // Sleeping, stopped or ended.
    bool at_rest() const { return sleeping() || ended() || state == 'T'; }

    bool operator==(const Process&) const = default;
};

// All but the caller, oldest first.
std::vector<Process> other_processes();

} // namespace sim
