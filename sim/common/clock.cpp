#include "sim/common/clock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

// Whoever comes first creates the file; all zeros is a clock that has not moved.
SharedClock* map_clock()
{
    const int file = ::open(clock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    void* memory = MAP_FAILED;
    if (file >= 0 && ::ftruncate(file, sizeof(SharedClock)) == 0)
        memory = ::mmap(nullptr, sizeof(SharedClock), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        std::perror(clock_path);
        std::abort();
    }
    ::close(file);

    auto* clock = static_cast<SharedClock*>(memory);
    Duration unset{};
    clock->start.compare_exchange_strong(unset, real_time());
    return clock;
}

} // namespace

SharedClock& shared_clock()
{
    static SharedClock* const clock = map_clock();
    return *clock;
}

// The file is mapped by many processes, so the futex is a shared one.
void announce_publication()
{
    std::atomic<std::uint32_t>& publications = shared_clock().publications;
    publications.fetch_add(1);
    ::syscall(SYS_futex, &publications, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool await_publication(std::uint32_t seen, Duration limit)
{
    std::atomic<std::uint32_t>& publications = shared_clock().publications;
    const timespec length = to_timespec(limit);
    if (::syscall(SYS_futex, &publications, FUTEX_WAIT, seen, &length, nullptr, 0) != 0 &&
        errno == ETIMEDOUT)
        return false;
    return publications.load() != seen;
}

Duration real_time(clockid_t clock)
{
    timespec now{};
    ::syscall(SYS_clock_gettime, clock, &now);
    return now.tv_sec * 1s + now.tv_nsec * 1ns;
}

void real_sleep(Duration duration)
{
    const timespec length = to_timespec(duration);
    ::syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, 0, &length, nullptr);
}

} // namespace sim
