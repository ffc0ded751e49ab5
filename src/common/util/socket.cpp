#include "common/util/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace unix_socket {
namespace {

// Connections waiting to be accepted. yvkd is the only peer of our listeners.
constexpr int backlog = 5;

bool call_with_address(int (*call)(int, const sockaddr*, socklen_t), const Fd& socket,
                       std::string_view path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bytes::store(address.sun_path, path);
    return call(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

Fd create()
{
    return Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool connect(const Fd& socket, std::string_view path)
{
    return call_with_address(::connect, socket, path);
}

bool bind(const Fd& socket, const std::string& path)
{
    ::unlink(path.c_str());
    return call_with_address(::bind, socket, path);
}

Fd accept(const Fd& listener)
{
    return Fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

Listener listen(const std::string& path)
{
    Fd socket = create();
    if (!socket)
        return {{}, "socket"};
    if (!bind(socket, path))
        return {{}, "bind"};
    if (::listen(socket.get(), backlog) != 0)
        return {{}, "listen"};
    return {std::move(socket)};
}

bool send_all(int socket, ByteView data)
{
    while (!data.empty()) {
        const ssize_t count = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (count < 0)
            return false;
        data = data.subspan(count);
    }
    return true;
}

bool send_all(const Fd& socket, ByteView data)
{
    return send_all(socket.get(), data);
}

std::size_t send_within(const Fd& socket, ByteView data, std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + limit;
    const std::size_t size = data.size();
    while (!data.empty()) {
        const ssize_t count =
            ::send(socket.get(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            data = data.subspan(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{.fd = socket.get(), .events = POLLOUT, .revents = 0};
        ::poll(&entry, 1, static_cast<int>(left));
    }
    return size - data.size();
}

bool hung_up(const Fd& socket)
{
    pollfd entry{.fd = socket.get(), .events = 0, .revents = 0};
    return ::poll(&entry, 1, 0) > 0;
}

} // namespace unix_socket
