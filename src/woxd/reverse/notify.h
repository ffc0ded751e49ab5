// Reading an AgentX Notify PDU (RFC 2741) into what an SNMPv1 trap is made of.
#pragma once

#include "common/util/bytes.h"
#include "woxd/snmp/pdu.h"

#include <vector>

struct Notification {
    travine::Oid trapOid; // empty when the PDU names none
    travine::TimeTicks uptime;
    std::vector<travine::Vb> vbs;

    // Whether the management processor says with it that it is being reset.
    bool announces_reset() const;
};

// A varbind that is cut off, or of an unknown type, ends the walk: the result has those before it.
Notification read_notify(ByteView pdu);
