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
    // Times that it has been given a processor, and the processor time that it has had, from
    // /proc/PID/schedstat.
    long long runs = 0;
    long long cpu_nanoseconds = 0;

    bool sleeping() const { return state == 'S'; }
    bool ended() const { return state == 'Z'; }
    // Sleeping, stopped or ended.
    bool at_rest() const { return sleeping() || ended() || state == 'T'; }

    bool operator==(const Process&) const = default;
};

// All but the caller, oldest first. For one thread at a time.
std::vector<Process> other_processes();

// Whether `processes`, each at rest when they were listed, have all been off the processors since:
// none has been given a processor, none waits for one, and no other process has come.
//
// A process that is preempted just as it goes to sleep waits for a processor in the state of a
// sleeper, and may wait long on a loaded machine; only the kernel's wait channel, which it has
// only while off the run queue, tells it from one that sleeps.
bool still_at_rest(const std::vector<Process>& processes);

// Another process traces it, as a sanitizer's leak check at the exit does.
bool traced(pid_t pid);

} // namespace sim
