// The host's time is the real time plus an offset. The offset lies in a file that all processes
// map, beside the deadline of each one that is waiting.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace sim {

using namespace std::chrono_literals;
using Duration = std::chrono::nanoseconds;

inline constexpr const char* clock_path = "/sim/clock";

// Tells a waiter that the offset has moved. Being ignored by default, it does no harm when it comes
// after the wait.
inline constexpr int wake_signal = SIGURG;

struct Waiter {
    std::atomic<pid_t> pid; // 0 while the slot is free
    std::atomic<Duration> deadline;
    std::atomic<Duration> length;
};

struct SharedClock {
    std::atomic<Duration> start; // of the host
    std::atomic<Duration> offset;
    std::array<Waiter, 256> waiters;
    // Counts the deadlines published: the one who has just published is about to sleep.
    std::atomic<std::uint32_t> publications;
};

SharedClock& shared_clock();

// Counts a publication and wakes whoever awaits one.
void announce_publication();

// Returns when a deadline has been published since `publications` read `seen`, or after `limit`;
// true in the first case.
bool await_publication(std::uint32_t seen, Duration limit);

// These two are beyond the reach of the preloaded library.
Duration real_time(clockid_t clock = CLOCK_MONOTONIC);
void real_sleep(Duration duration);

inline Duration host_time(clockid_t clock = CLOCK_MONOTONIC)
{
    return real_time(clock) + shared_clock().offset.load();
}

inline timespec to_timespec(Duration time)
{
    return {.tv_sec = time / 1s, .tv_nsec = (time % 1s).count()};
}

} // namespace sim
