// Turns a stream of AgentX PDUs into SNMPv1 traps: one for each Notify and each of the host agent's
// destinations. Nothing is queued, acknowledged or repeated.
#pragma once

#include "common/channel/agentx.h"
#include "woxd/reverse/host_agent.h"

struct Notification;

class TrapSender {
public:
    // Reads the host's address, once.
    explicit TrapSender(HostAgent agent);

    // Returns true when a notification announces a reset of the management processor.
    bool feed(ByteView data);
    // Stops waiting for the rest of a PDU, and sends what there is of it.
    void flush();

private:
    bool send_if_notify(ByteView pdu) const;
    bool send_trap_to_host(ByteView notify) const;
    void sendSNMPTrap(const Notification& notification) const;

    HostAgent agent_;
    std::string host_ipaddr_;
    agentx::PduStream stream_;
};
