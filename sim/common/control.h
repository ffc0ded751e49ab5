// How the other parts of the host reach the management processor.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr const char* control_socket = "/sim/mp/control";
inline constexpr const char* channel_socket = "/sim/mp/channel";
inline constexpr const char* channel_faults = "/sim/channel";
inline constexpr const char* event_log = "/sim/mp/events";

// The address of a Unix socket; a name that begins with '@' is abstract.
class SocketAddress {
public:
    explicit SocketAddress(std::string_view name);

    bool bind(int socket) const;
    bool connect(int socket) const;

private:
    sockaddr_un address_{};
};

// An open channel device is a socket bound to an abstract name. Like an exclusive device, such a
// name has one holder, and is free again when the last descriptor is closed.
SocketAddress device_address(int device);
// The device that a socket is bound (`getsockname`) or connected (`getpeername`) to.
std::optional<int> device_of(int socket, int (*get_name)(int, sockaddr*, socklen_t*));

// Has the management processor carry out a command. Returns its complaint; empty when all is well.
std::string command_mp(const std::vector<std::string>& words);

} // namespace sim
