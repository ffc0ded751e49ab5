#include "sim/common/control.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace sim {
namespace {

constexpr std::string_view device_prefix = "channel-device-";

} // namespace

SocketAddress::SocketAddress(std::string_view name)
{
    address_.sun_family = AF_UNIX;
    name.copy(address_.sun_path, sizeof address_.sun_path - 1);
    if (name.starts_with('@'))
        address_.sun_path[0] = '\0';
}

bool SocketAddress::bind(int socket) const
{
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0;
}

bool SocketAddress::connect(int socket) const
{
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0;
}

SocketAddress device_address(int device)
{
    return SocketAddress(std::string("@").append(device_prefix).append(std::to_string(device)));
}

std::optional<int> device_of(int socket, int (*get_name)(int, sockaddr*, socklen_t*))
{
    sockaddr_un address{};
    socklen_t size = sizeof address - 1;
    const int error = errno;
    get_name(socket, reinterpret_cast<sockaddr*>(&address), &size);
    errno = error;

    const char* name = address.sun_path + 1;
    if (address.sun_family != AF_UNIX || !std::string_view(name).starts_with(device_prefix))
        return std::nullopt;
    return std::atoi(name + device_prefix.size());
}

std::string command_mp(const std::vector<std::string>& words)
{
    std::string request(1, '\0');
    for (const std::string& word : words)
        request += word + '\0';

    // The answer is a line, so that it is never empty.
    std::array<char, 4096> answer;
    ssize_t size = 0;
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (SocketAddress(control_socket).connect(socket) &&
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) > 0)
        size = ::recv(socket, answer.data(), answer.size(), 0);
    ::close(socket);
    return size > 0 ? std::string(answer.data(), size - 1) : "the management processor is gone";
}

} // namespace sim
