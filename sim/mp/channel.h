// The management processor's end of the channel devices, and the services behind them. Every packet
// is logged in /sim/mp/packets.
#pragma once

#include "sim/common/packet.h"
#include "sim/mp/agentx.h"
#include "sim/mp/connection.h"

#include <memory>
#include <optional>

namespace sim {

// A reply's command is the request's with this bit.
inline constexpr unsigned reply_bit = 0x8000;

// One open device.
class Channel {
public:
    explicit Channel(std::shared_ptr<Connection> connection);

    void send(const Packet& packet);
    // Like send, but subject to the wrong replies that /sim/channel asks for.
    void reply(Packet packet);
    // A packet of the processor's own, with the next sequence number and the HELLO's service.
    Packet new_packet(std::size_t size, unsigned cmdno);

    void receive(const Packet& packet);
    void hang_up() { connection_->close(); }

    // Set from an accepted HELLO to its BYE.
    std::optional<unsigned> hello_service;
    std::unique_ptr<AgentxLink> agentx;
    // Set from a reverse CONNECT to its BYE.
    bool takes_notifications = false;

private:
    void log(const char* sender, const Packet& packet) const;

    std::shared_ptr<Connection> connection_;
    int device_;
    unsigned seqno_ = 0;
};

// A service's file defines one of these.
struct Service {
    // Serves a packet from the host; false when it is for another service.
    using Receive = bool(Channel&, const Packet&);
    // Forgets what a reset of the processor makes it forget.
    using Reset = void();

    explicit Service(Receive* receive, Reset* reset = nullptr);
};

// The newest channel that has said HELLO: the one that gets the processor's requests. May be null.
Channel* bridge_channel();
// The one that gets the processor's own notifications. May be null.
Channel* reverse_channel();

void serve_channels();

} // namespace sim
