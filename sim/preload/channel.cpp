// The channel devices. Each open one is a packet socket to the management processor, which closes
// its end when it is reset.
#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/preload/preload.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>

namespace sim {
namespace {

constexpr std::string_view device_path = "/vmfs/devices/char/vmkdriver/zvmox-d0ccb";
constexpr unsigned long receive_request = 0x100;
constexpr std::size_t largest_packet = 4096;
constexpr int receive_timeout_ms = 30'000;

bool is_channel(int fd)
{
    return device_of(fd, ::getsockname).has_value();
}

bool taken_by_others(int device)
{
    const auto taken = split(State(channel_faults).text("taken"));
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
    if (ours && SocketAddress(channel_socket).connect(fd))
        return fd;
    ::close(fd);
    return fail_with(ours ? ENODEV : EBUSY);
}

ssize_t send_packet(int fd, const void* packet, std::size_t size)
{
    State faults(channel_faults);
    if (faults.count_down("busy_writes"))
        return fail_with(EBUSY);
    if (faults.count_down("failing_writes"))
        return fail_with(faults.number("error"));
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
    State faults(channel_faults);
    const bool failing = faults.count_down("failing_reads");
    const ssize_t size = ::recv(fd, failing ? lost.data() : buffer, largest_packet, 0);
    if (failing)
        return fail_with(faults.number("error"));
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
