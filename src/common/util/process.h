// The life of a process: its name, its descriptors, the stop request and waits that honour it.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <string_view>

// Set while the process is to go on; SIGTERM and SIGINT clear it. Each process has its own.
extern volatile std::sig_atomic_t yvk_running;

// Sets yvk_running and installs the handler that clears it.
void catch_stop_signals();

// Holds stop requests back for its lifetime. Testing yvk_running and then waiting under
// outer_mask() leaves no moment in which a request could slip past the wait.
class StopSignalsBlocked {
public:
    StopSignalsBlocked();
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;
    ~StopSignalsBlocked();

    const sigset_t* outer_mask() const { return &outer_; }

private:
    sigset_t outer_{};
};

// Returns false, at once, when the process is told to stop.
bool sleep_while_running(std::chrono::seconds duration);

// Looks once a second until `ready` holds; returns false when the process is told to stop first.
bool wait_until(const std::function<bool()>& ready);
// The same, but gives up too once `deadline` has passed. One already past has `ready` asked once.
bool wait_until(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline);

// Forks a child in a session of its own that runs `body` and exits with status 0.
// Returns the child's process id, or -1.
pid_t fork_session(const std::function<void()>& body);

inline constexpr const char* main_process_name = "yvkd";

void set_process_name(const char* name);
// Whether a process other than this one has the name.
bool other_process_named(std::string_view name);

// What the process makes is writable by root alone, whatever umask it was started with: files
// 0644 (0600 where asked for), folders 0755, and sockets that only root can connect to. The first
// thing that a program does.
void restrict_new_modes();

// Closes every descriptor above standard error, but `keep` when one is given.
void close_inherited_descriptors(int keep = -1);
