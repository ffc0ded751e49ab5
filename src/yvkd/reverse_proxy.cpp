#include "yvkd/reverse_proxy.h"

#include "common/channel/agentx.h"
#include "common/util/log.h"
#include "common/util/socket.h"

void ReverseProxy::follow_marker()
{
    // A woxd that was killed leaves its marker behind, and its successor listens on a new socket.
    const bool wanted = wox_rev_running();
    if (wox_sockfd_ && (!wanted || unix_socket::hung_up(wox_sockfd_))) {
        wox_sockfd_.reset();
        yvk_syslog("Disconnected from WOX Reverse Proxy.\n");
    }
    if (wanted && !wox_sockfd_)
        woxd_rev_connect();
}

void ReverseProxy::copy(ByteView notify)
{
    // The main loop, and with it every request and notification, waits for the copy.
    constexpr std::chrono::milliseconds copy_limit(100);
    if (!wox_sockfd_)
        return;
    const std::size_t sent = unix_socket::send_within(wox_sockfd_, notify, copy_limit);
    if (sent == notify.size())
        return;
    yvk_syslog("WOX Reverse Proxy did not take a notification; its copy is dropped.\n");
    // What follows a part of a PDU could not be told apart; the next turn of the loop connects
    // anew.
    if (sent > 0) {
        wox_sockfd_.reset();
        yvk_syslog("Disconnected from WOX Reverse Proxy.\n");
    }
}

void ReverseProxy::woxd_rev_connect()
{
    Fd socket = unix_socket::create();
    if (!socket || !unix_socket::connect(socket, agentx::reverse_socket))
        return;
    wox_sockfd_ = std::move(socket);
    yvk_syslog("Connected to WOX Reverse Proxy.\n");
}
