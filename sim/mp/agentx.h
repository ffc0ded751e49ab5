// A sub-agent's way to the master (RFC 2741). Every PDU is logged in /sim/mp/agentx.
#pragma once

#include "sim/common/packet.h"
#include "sim/mp/connection.h"

namespace sim {

inline constexpr unsigned agentx_response = 18;

// Removes the first PDU from a stream; empty while it is not all there.
Packet take_pdu(std::string& stream);

class AgentxLink {
public:
    AgentxLink() = default;
    AgentxLink(const AgentxLink&) = delete;
    AgentxLink& operator=(const AgentxLink&) = delete;
    ~AgentxLink();

    // Takes bytes however they are split. While the master is away they are lost.
    void from_host(const std::string& bytes);
    // Reaches the master, unless it has already; false when it is away.
    bool connect();

    // The master's connection on which the answer to a Notify is awaited; null when none is.
    static Connection* awaited_master();

    std::function<void(const Packet& pdu)> to_host;
    std::function<void()> on_master_lost;

private:
    void from_master(const std::string& bytes);
    void to_master(const Packet& pdu, unsigned notification);
    void drop_held();
    static void release_held();

    std::shared_ptr<Connection> master_;
    std::string host_stream_;
    std::string master_stream_;
};

} // namespace sim
