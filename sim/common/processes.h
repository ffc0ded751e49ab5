// The processes of the host, as /proc shows them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sim {

// What changes whenever a process runs.
struct Activity {
    pid_t pid = 0;
    // Times that it has been given a processor, and the processor time that it has had, from
    // /proc/PID/schedstat.
    long long runs = 0;
    long long cpu_nanoseconds = 0;

    bool operator==(const Activity&) const = default;
};

struct Process : Activity {
    std::string name;
    char state = 'X';

    bool sleeping() const { return state == 'S'; }
    bool ended() const { return state == 'Z'; }
    // Sleeping, stopped or ended.
    bool at_rest() const { return sleeping() || ended() || state == 'T'; }

    bool operator==(const Process&) const = default;
};

// All but the caller, oldest first. For one thread at a time.
std::vector<Process> other_processes();
// The same, and only what shows whether they have run: a fraction of the cost of a whole look.
std::vector<Activity> activity_of_others();

// Another process traces it, as a sanitizer's leak check at the exit does.
bool traced(pid_t pid);

} // namespace sim
