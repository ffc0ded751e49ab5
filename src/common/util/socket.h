// Unix stream sockets, over which yvkd and woxd meet.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"

#include <chrono>
#include <string_view>

namespace unix_socket {

Fd create();
bool connect(const Fd& socket, std::string_view path);
// Takes the place of whatever an earlier listener left at `path`.
bool bind(const Fd& socket, const std::string& path);
Fd accept(const Fd& listener);

struct Listener {
    Fd socket;
    const char* failed_call = nullptr; // "socket", "bind" or "listen" when there is no socket
};
// A socket that listens at `path`, in place of whatever an earlier listener left there. When it
// fails, errno says why.
Listener listen(const std::string& path);

// A peer that has gone is a failure, not a signal.
bool send_all(const Fd& socket, ByteView data);
// The same on a descriptor that another owns, such as the SNMP library's session.
bool send_all(int socket, ByteView data);
// Sends what the peer takes within `limit`, and returns how much that was. A peer that has gone
// takes nothing.
std::size_t send_within(const Fd& socket, ByteView data, std::chrono::milliseconds limit);
bool hung_up(const Fd& socket);

} // namespace unix_socket
