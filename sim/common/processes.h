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

// Looks at the host's processes again and again, for a moment at which all of them are at rest.
//
// A process that was at rest at one look is only checked at the next: it is to be off the run queue
// and not to have been given a processor since. Its state alone would not do: one that is preempted
// just as it goes to sleep has the state of a sleeper while it waits for a processor, which may
// take long on a loaded machine; only its wait channel, which the kernel gives to a process off the
// run queue alone, tells it from one that sleeps.
//
// Those that moved at one look are the likeliest to move again before the next; a look at them
// alone first lets the next look find a rest at once.
class RestWatch {
public:
    // Looks again at those that the last look found to have moved, and at those that have moved
    // since.
    void look_at_movers();

    // Looks at all. True when every process was at rest at its last look and none has run, been
    // woken, come or gone since; they are then as `processes()` shows them.
    bool look();

    // As they were last looked at, oldest first.
    const std::vector<Process>& processes() const { return processes_; }

private:
    std::vector<Process> processes_;
    std::vector<pid_t> movers_;
};

// Another process traces it, as a sanitizer's leak check at the exit does.
bool traced(pid_t pid);

} // namespace sim
