// The channel devices. Each open one is a packet socket to the management processor, which closes
// its end when it is reset.
#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/preload/preload.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace sim {
namespace {

constexpr std::string_view device_path = "/vmfs/devices/char/vmkdriver/zvmox-d0ccb";
constexpr unsigned long receive_request = 0x100;
constexpr std::size_t largest_packet = 4096;
constexpr int receive_timeout_ms = 30'000;

// What each descriptor of this process is, once known, so that a packet need not ask its socket
// for its name: a channel is known from its open, anything else from the first write. Every call
// that frees a descriptor's number forgets it; a channel that came otherwise, as across an exec, is
// known by its name.
class Descriptors {
public:
    bool is_channel(int fd)
    {
        if (!fits(fd))
            return device_of(fd, ::getsockname).has_value();
        Kind kind = kinds_[fd].load(std::memory_order_relaxed);
        if (kind == Kind::unknown) {
            kind = device_of(fd, ::getsockname) ? Kind::channel : Kind::other;
            kinds_[fd].store(kind, std::memory_order_relaxed);
        }
        return kind == Kind::channel;
    }
    void add_channel(int fd)
    {
        if (fits(fd))
            kinds_[fd].store(Kind::channel, std::memory_order_relaxed);
    }
    void forget(unsigned first, unsigned last = UINT_MAX)
    {
        for (unsigned fd = first; fd < kinds_.size() && fd <= last; ++fd)
            kinds_[fd].store(Kind::unknown, std::memory_order_relaxed);
    }

private:
    enum class Kind : std::uint8_t { unknown, channel, other };

    bool fits(int fd) const { return fd >= 0 && static_cast<std::size_t>(fd) < kinds_.size(); }

    std::array<std::atomic<Kind>, 1024> kinds_{};
};

Descriptors descriptors;

bool is_channel(int fd)
{
    return descriptors.is_channel(fd);
}

// The faults of the devices, read again only when their file has changed. Every change replaces
// the file, and so its inode, unless it is written in place, which changes its times or its size.
class Faults {
public:
    template <class Action>
    auto with(Action action)
    {
        const std::lock_guard lock(mutex_);
        struct stat status {};
        const Version now =
            ::stat(channel_faults, &status) == 0
                ? Version{status.st_ino,          status.st_size,        status.st_mtim.tv_sec,
                          status.st_mtim.tv_nsec, status.st_ctim.tv_sec, status.st_ctim.tv_nsec}
                : Version{};
        if (!state_ || now != version_) {
            state_.emplace(channel_faults);
            version_ = now;
        }
        return action(*state_);
    }

private:
    using Version = std::tuple<ino_t, off_t, time_t, long, time_t, long>;

    std::mutex mutex_;
    Version version_{};
    std::optional<State> state_;
};

Faults faults;

bool taken_by_others(int device)
{
    const auto taken = split(faults.with([](State& state) { return state.text("taken"); }));
    return std::ranges::any_of(taken, [device](const std::string& word) {
        return word == "all" || word == std::to_string(device);
    });
}

int open_device(const char* path, int flags)
{
    const int device = std::atoi(path + device_path.size());
    if (::access(path, F_OK) != 0)
        return -1;
    if (taken_by_others(device))
        return fail_with(EBUSY);

    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | (flags & O_CLOEXEC ? SOCK_CLOEXEC : 0), 0);
    const bool ours = device_address(device).bind(fd);
    if (ours && SocketAddress(channel_socket).connect(fd)) {
        descriptors.add_channel(fd);
        return fd;
    }
    ::close(fd);
    return fail_with(ours ? ENODEV : EBUSY);
}

ssize_t send_packet(int fd, const void* packet, std::size_t size)
{
    const int error = faults.with([](State& state) -> int {
        if (state.count_down("busy_writes"))
            return EBUSY;
        if (state.count_down("failing_writes"))
            return state.number("error");
        return 0;
    });
    if (error != 0)
        return fail_with(error);
    if (size == 0 || size > largest_packet)
        return fail_with(EINVAL);

    const ssize_t sent = ::send(fd, packet, size, MSG_NOSIGNAL);
    return sent < 0 && errno != EINTR ? fail_with(ENODEV) : sent;
}

int receive_packet(int fd, char* buffer)
{
    pollfd input{.fd = fd, .events = POLLIN, .revents = 0};
    if (const int ready = ::poll(&input, 1, receive_timeout_ms); ready <= 0)
        return ready < 0 ? -1 : fail_with(ETIMEDOUT);
    if (input.revents & POLLHUP)
        return fail_with(ENODEV);

    std::array<char, largest_packet> lost;
    const int error = faults.with([](State& state) -> int {
        return state.count_down("failing_reads") ? state.number("error") : 0;
    });
    const ssize_t size = ::recv(fd, error != 0 ? lost.data() : buffer, largest_packet, 0);
    if (error != 0)
        return fail_with(error);
    return size > 0 ? size : fail_with(ENODEV);
}

const IoctlHandler receive([](int fd, unsigned long request, void* buffer) -> std::optional<int> {
    if (request != receive_request || !is_channel(fd))
        return std::nullopt;
    return receive_packet(fd, static_cast<char*>(buffer));
});

} // namespace
} // namespace sim

SIM_EXPORT int open(const char* path, int flags, ...)
{
    if (std::string_view(path).starts_with(sim::device_path))
        return sim::open_device(path, flags);

    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = va_arg(arguments, mode_t); // the kernel ignores it unless it was given
    va_end(arguments);
    return ::syscall(SYS_openat, AT_FDCWD, path, flags, mode);
}

SIM_EXPORT [[gnu::alias("open")]] int open64(const char* path, int flags, ...);

SIM_EXPORT int __open_2(const char* path, int flags)
{
    return open(path, flags, 0);
}

SIM_EXPORT ssize_t write(int fd, const void* data, size_t size)
{
    static const auto next = sim::hidden<ssize_t(int, const void*, size_t)>("write");
    return sim::is_channel(fd) ? sim::send_packet(fd, data, size) : next(fd, data, size);
}

// The calls that free a descriptor's number.
SIM_EXPORT int close(int fd)
{
    static const auto next = sim::hidden<int(int)>("close");
    sim::descriptors.forget(fd, fd);
    return next(fd);
}

SIM_EXPORT int dup2(int from, int to)
{
    static const auto next = sim::hidden<int(int, int)>("dup2");
    if (from != to)
        sim::descriptors.forget(to, to);
    return next(from, to);
}

SIM_EXPORT int dup3(int from, int to, int flags)
{
    static const auto next = sim::hidden<int(int, int, int)>("dup3");
    sim::descriptors.forget(to, to);
    return next(from, to, flags);
}

SIM_EXPORT int close_range(unsigned first, unsigned last, int flags)
{
    static const auto next = sim::hidden<int(unsigned, unsigned, int)>("close_range");
    if (!(flags & CLOSE_RANGE_CLOEXEC))
        sim::descriptors.forget(first, last);
    return next(first, last, flags);
}

SIM_EXPORT void closefrom(int first)
{
    static const auto next = sim::hidden<void(int)>("closefrom");
    sim::descriptors.forget(std::max(first, 0));
    next(first);
}
