// How one woxd process finds out whether others live: each holds a lock on a file of its own kind
// while it runs, and the kernel lets go of the lock when the process ends, however it ends. A file
// left by a process that was killed is thus told apart from one whose process runs.
#pragma once

#include "common/util/fd.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace presence {

// A lock is held exclusively, by one process and the children that it forks while it holds it,
// for as long as any of them keeps the descriptor. Whoever only looks takes it shared, so that two
// that look at once do not see each other as its holder.

enum class Outcome {
    taken,
    // A process holds it: for hold(), still when the wait has ended.
    busy,
    // Its file cannot be made or opened, so nobody can hold it, nor tell who does.
    unusable,
};

// Waits at most `limit` for `name` and holds it in `lock`.
Outcome hold(const std::string& name, Fd& lock, std::chrono::milliseconds limit);
// Holds `name` unless a process does. Only for a process that keeps other claimants out with a
// lock of their own, since it may wait for those that look at it.
Outcome claim(const std::string& name, Fd& lock);
// Gives the lock up for every process that shares it.
void let_go(Fd& lock);
// Whether a process holds `name`; nothing when that cannot be told.
std::optional<bool> held(const std::string& name);

// A lock that is made for a process about to be forked, and that is found under its id once it is
// handed over. The child keeps the descriptor; the parent lets go of its own once it has forked.
class Handover {
public:
    explicit Handover(std::string kind);
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;
    // Unless published, the lock is given up.
    ~Handover();

    // For the child to keep.
    Fd& fd() { return fd_; }
    // In the parent, after the fork.
    void publish(pid_t child);

private:
    std::string kind_;
    std::string draft_;
    Fd fd_;
};

// The ids of the living processes whose handed-over lock of `kind` is held. Files that no process
// holds are removed.
std::vector<pid_t> holders(const std::string& kind);
// After the process has ended, or in the process itself as it ends.
void withdraw(const std::string& kind, pid_t process);

} // namespace presence
