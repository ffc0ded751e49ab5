// As much of AgentX (RFC 2741) as it takes to follow a stream of PDUs, and the places where yvkd
// and woxd hand such streams over.
#pragma once

#include "common/util/bytes.h"

#include <optional>
#include <utility>

namespace agentx {

// woxd stands in for the management processor's master here.
inline constexpr const char* master_socket = "/var/agentx/bmc";
// woxd's reverse instance takes copies of yvkd's notifications here, while it keeps the marker.
inline constexpr const char* reverse_socket = "/var/agentx/woxd";
inline constexpr const char* wox_rev_file = "/opt/yvk/wox_rev.text";

enum class PduType : std::uint8_t {
    open = 1,
    close = 2,
    register_subtree = 3,
    get = 5,
    get_next = 6,
    get_bulk = 7,
    test_set = 8,
    commit_set = 9,
    undo_set = 10,
    cleanup_set = 11,
    notify = 12,
    response = 18,
};

struct [[gnu::packed]] pdu_hdr {
    static constexpr std::uint8_t known_version = 1;
    static constexpr std::uint8_t network_byte_order = 0x10;

    std::uint8_t version;
    PduType type;
    std::uint8_t flags;
    std::uint8_t reserved;
    std::uint32_t sessionID;
    std::uint32_t transactionID;
    std::uint32_t packetID;
    std::uint32_t payload_length;
};
static_assert(sizeof(pdu_hdr) == 20);

// The header that `pdu` begins with, its numbers in the host's byte order.
pdu_hdr header_of(ByteView pdu);

// The whole PDU that `header` begins.
inline std::size_t pdu_size(const pdu_hdr& header)
{
    return sizeof header + header.payload_length;
}

// Cuts a byte stream into whole PDUs.
class PduStream {
public:
    static constexpr std::size_t max_pdu_size = 0xFFFF;

    // Returns the PDUs that `data` completes.
    std::vector<Bytes> feed(ByteView data);

    // Bytes of a PDU whose end is still to come.
    std::size_t pending() const { return pending_.size(); }
    // Gives up waiting for that end, and returns those bytes.
    Bytes take_pending() { return std::exchange(pending_, {}); }
    // Whether the last feed() met something that is no header. It dropped what followed, and the
    // next one starts afresh.
    bool lost() const { return lost_; }

private:
    Bytes pending_;
    bool lost_ = false;
};

} // namespace agentx

// Whether woxd's reverse instance is taking notifications.
bool wox_rev_running();
