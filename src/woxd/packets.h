// The packets of the management processor's relay service. Where a packet goes on with AgentX
// bytes or a text, the struct is the part before them.
#pragma once

#include "common/channel/packet.h"

namespace command {

inline constexpr std::uint16_t forward_handshake = 0x0093;
inline constexpr std::uint16_t forward_carrier = 0x0094;
inline constexpr std::uint16_t reverse_handshake = 0x0193;
inline constexpr std::uint16_t reverse_carrier = 0x0194;
inline constexpr std::uint16_t WRDX_QEL_LOG = 0x0095;
inline constexpr std::uint16_t WRDX_SHUTDOWN = 0x0195;

} // namespace command

enum class HandshakeOp : std::uint16_t { hello = 1, bye = 2, connect = 3 };

// Forward HELLO and BYE.
struct [[gnu::packed]] pkt_0093 {
    pkt_hdr hdr;
    HandshakeOp op;
    std::uint16_t flags = 4;
};
static_assert(sizeof(pkt_0093) == 12);

struct [[gnu::packed]] pkt_8093 {
    pkt_hdr hdr;
    std::uint32_t errcode;
};
static_assert(sizeof(pkt_8093) == 12);

// Reverse HELLO, CONNECT and BYE.
struct [[gnu::packed]] pkt_0193 {
    pkt_hdr hdr;
    HandshakeOp op;
    std::uint16_t rsvd = 0;
    std::uint32_t sessionID = 0;
};
static_assert(sizeof(pkt_0193) == 16);

// One part of their reply. It goes on with subtrees that the management processor has registered,
// which the host has no use for.
struct [[gnu::packed]] pkt_8193 {
    static constexpr std::size_t full_size = 4084;

    pkt_hdr hdr;
    std::uint32_t errcode;
    std::uint16_t idx;
    std::uint16_t more;
};
static_assert(sizeof(pkt_8193) == 16);

// The AgentX carrier to the management processor, padded with zeros to a multiple of 16 bytes.
struct [[gnu::packed]] pkt_agentx_req {
    pkt_hdr hdr;
    std::uint32_t pkt_agentx_rsvd;
    std::uint32_t agentx_req_len;
};
static_assert(sizeof(pkt_agentx_req) == 16);

// The AgentX carrier from the management processor.
struct [[gnu::packed]] pkt_agentx_resp {
    pkt_hdr hdr;
    std::uint32_t errcode;
    std::uint32_t agentx_resp_len;
};
static_assert(sizeof(pkt_agentx_resp) == 16);

inline constexpr std::size_t carrier_capacity = max_packet_size - sizeof(pkt_agentx_req);

// An entry of the management processor's event log, for the host's syslog.
struct [[gnu::packed]] pkt_0095 {
    pkt_hdr hdr;
    std::uint16_t size;
    std::uint16_t code;
    std::uint32_t flags;
};
static_assert(sizeof(pkt_0095) == 16);

struct [[gnu::packed]] pkt_8095 {
    pkt_hdr hdr;
    std::uint32_t errcode = 0;
    std::uint32_t eventno = 0;
};
static_assert(sizeof(pkt_8095) == 16);

// A request to reboot, to abort, or, with neither bit, to power off. The reason follows.
struct [[gnu::packed]] pkt_0195 {
    static constexpr std::uint32_t reboot = 1 << 0;
    static constexpr std::uint32_t abort = 1 << 1;

    pkt_hdr hdr;
    std::uint32_t action;
    std::int32_t delay; // in seconds
};
static_assert(sizeof(pkt_0195) == 16);

struct [[gnu::packed]] pkt_8195 {
    pkt_hdr hdr;
    std::uint32_t errcode = 0;
};
static_assert(sizeof(pkt_8195) == 12);
