// One SNMPv1 or SNMPv2c message: a version, a community and a PDU, as the bytes of a datagram.
#pragma once

#include "woxd/snmp/pdu.h"
#include "woxd/snmp/status.h"

namespace travine {

enum class snmp_version { version1 = 0, version2c = 1 };

class SnmpMessage {
public:
    static constexpr std::size_t max_size = 1500;

    // Encodes a message. One that does not fit gives Status::wrong_encoding.
    Status load(const Pdu& pdu, const OctetStr& community, snmp_version version);
    // Takes an encoded message.
    Status load(ByteView data);
    // Decodes the message; the arguments change only on success. A notification of either version
    // gets its notify_id and notify_timestamp.
    Status unload(Pdu& pdu, OctetStr& community, snmp_version& version) const;

    bool valid() const { return databuff_.has_value(); }
    ByteView data() const { return valid() ? ByteView(*databuff_) : ByteView(); }

private:
    std::optional<Bytes> databuff_;
};

} // namespace travine
