// The calls that wait. All of them come down to one wait whose deadline is on the host's clock.
#include "sim/preload/preload.h"

#include <poll.h>
#include <sys/select.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

using namespace std::chrono_literals;
using sim::Duration;

namespace {

using Timeout = std::optional<Duration>; // none: no limit

Timeout to_timeout(const timespec* time)
{
    constexpr time_t century = 100LL * 365 * 24 * 3600; // much more would overflow
    if (!time)
        return std::nullopt;
    return std::clamp(time->tv_sec, -century, century) * 1s + time->tv_nsec * 1ns;
}

Duration left_until(Duration deadline)
{
    return std::max(deadline - sim::host_time(), 0ns);
}

int real_poll(std::span<pollfd> entries, Timeout timeout, const sigset_t* mask)
{
    timespec time = sim::to_timespec(timeout.value_or(0s));
    return ::syscall(SYS_ppoll, entries.data(), entries.size(), timeout ? &time : nullptr, mask,
                     _NSIG / 8);
}

// Publishes a deadline, and offers a descriptor that turns readable when the clock has jumped.
// Signals are held back except under mask(), so that each one that is handled ends the wait.
class Alarm {
public:
    Alarm(Duration length, const sigset_t* mask) : deadline_(sim::host_time() + length)
    {
        sigset_t signals;
        ::sigfillset(&signals);
        ::sigprocmask(SIG_SETMASK, &signals, &outer_mask_);
        mask_ = mask ? *mask : outer_mask_;
        ::sigaddset(&mask_, sim::wake_signal);

        ::sigemptyset(&signals);
        ::sigaddset(&signals, sim::wake_signal);
        fd_ = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
        publish(length);
    }
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm()
    {
        const int error = errno;
        if (slot_)
            slot_->pid = 0;
        ::close(fd_);
        ::sigprocmask(SIG_SETMASK, &outer_mask_, nullptr);
        errno = error;
    }

    int fd() const { return fd_; }
    const sigset_t* mask() const { return &mask_; }
    Duration left() const { return left_until(deadline_); }

    void acknowledge() const
    {
        signalfd_siginfo signal;
        ::syscall(SYS_read, fd_, &signal, sizeof signal);
    }

private:
    void publish(Duration length)
    {
        const pid_t self = ::getpid();
        for (sim::Waiter& slot : sim::shared_clock().waiters) {
            if (pid_t nobody = 0; slot.pid.compare_exchange_strong(nobody, self)) {
                slot.deadline = deadline_;
                slot.length = length;
                slot_ = &slot;
                sim::announce_publication();
                return;
            }
        }
    }

    Duration deadline_;
    sigset_t outer_mask_{};
    sigset_t mask_{};
    int fd_ = -1;
    sim::Waiter* slot_ = nullptr;
};

int host_poll(std::span<pollfd> entries, Timeout timeout, const sigset_t* mask = nullptr)
{
    if (!timeout || *timeout <= 0s || !sim::on_host_clock())
        return real_poll(entries, timeout, mask);
    // This also finds a closed descriptor before the alarm can take its number.
    if (const int ready = real_poll(entries, 0s, mask))
        return ready;

    const Alarm alarm(*timeout, mask);
    std::vector<pollfd> all(entries.begin(), entries.end());
    all.push_back({.fd = alarm.fd(), .events = POLLIN, .revents = 0});
    int ready = 0;
    do {
        ready = real_poll(all, alarm.left(), alarm.mask());
        if (ready > 0 && all.back().revents) {
            alarm.acknowledge();
            --ready;
        }
    } while (ready == 0 && alarm.left() > 0s);
    std::copy_n(all.begin(), entries.size(), entries.begin());
    return ready;
}

int host_select(int count, std::array<fd_set*, 3> sets, Timeout timeout, const sigset_t* mask)
{
    constexpr std::array<short, 3> asked{POLLIN, POLLOUT, POLLPRI};
    constexpr std::array<short, 3> answers{POLLIN | POLLHUP | POLLERR, POLLOUT | POLLERR, POLLPRI};

    std::vector<pollfd> entries;
    for (int fd = 0; fd < count; ++fd)
        for (std::size_t kind = 0; kind < sets.size(); ++kind)
            if (sets[kind] && FD_ISSET(fd, sets[kind]))
                entries.push_back({.fd = fd, .events = asked[kind], .revents = 0});

    if (host_poll(entries, timeout, mask) < 0)
        return -1;
    if (std::ranges::count(entries, POLLNVAL, &pollfd::revents) > 0)
        return sim::fail_with(EBADF);

    int ready = 0;
    for (const pollfd& entry : entries) {
        const std::size_t kind = std::ranges::find(asked, entry.events) - asked.begin();
        if (entry.revents & answers[kind])
            ++ready;
        else
            FD_CLR(entry.fd, sets[kind]);
    }
    return ready;
}

} // namespace

SIM_EXPORT int poll(pollfd* entries, nfds_t count, int milliseconds)
{
    return host_poll({entries, count}, milliseconds < 0 ? Timeout() : milliseconds * 1ms);
}

SIM_EXPORT int ppoll(pollfd* entries, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    return host_poll({entries, count}, to_timeout(timeout), mask);
}

SIM_EXPORT int __poll_chk(pollfd* entries, nfds_t count, int milliseconds, size_t /*room*/)
{
    return poll(entries, count, milliseconds);
}

SIM_EXPORT int __ppoll_chk(pollfd* entries, nfds_t count, const timespec* timeout,
                           const sigset_t* mask, size_t /*room*/)
{
    return ppoll(entries, count, timeout, mask);
}

SIM_EXPORT int pselect(int count, fd_set* input, fd_set* output, fd_set* urgent,
                       const timespec* timeout, const sigset_t* mask)
{
    return host_select(count, {input, output, urgent}, to_timeout(timeout), mask);
}

SIM_EXPORT int select(int count, fd_set* input, fd_set* output, fd_set* urgent, timeval* timeout)
{
    if (!timeout)
        return pselect(count, input, output, urgent, nullptr, nullptr);

    const timespec length{.tv_sec = timeout->tv_sec, .tv_nsec = timeout->tv_usec * 1000};
    const Duration deadline = sim::host_time() + *to_timeout(&length);
    const int ready = pselect(count, input, output, urgent, &length, nullptr);
    const Duration left = left_until(deadline);
    *timeout = {.tv_sec = left / 1s, .tv_usec = left % 1s / 1us};
    return ready;
}

SIM_EXPORT int nanosleep(const timespec* length, timespec* left)
{
    const Duration deadline = sim::host_time() + *to_timeout(length);
    const int result = host_poll({}, to_timeout(length));
    if (result < 0 && left)
        *left = sim::to_timespec(left_until(deadline));
    return result;
}

SIM_EXPORT int clock_nanosleep(clockid_t clock, int flags, const timespec* time, timespec* left)
{
    if (!(flags & TIMER_ABSTIME))
        return nanosleep(time, left) == 0 ? 0 : errno;

    timespec now{};
    ::clock_gettime(clock, &now);
    return host_poll({}, std::max(*to_timeout(time) - *to_timeout(&now), 0ns)) == 0 ? 0 : errno;
}

SIM_EXPORT int usleep(useconds_t microseconds)
{
    return host_poll({}, microseconds * 1us);
}

SIM_EXPORT unsigned sleep(unsigned seconds)
{
    timespec time{.tv_sec = seconds, .tv_nsec = 0};
    return nanosleep(&time, &time) == 0 ? 0 : time.tv_sec;
}
