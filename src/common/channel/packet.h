// What all packets between the host and the management processor have in common, and the one
// packet that yvkd builds for woxd to pass on.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t max_packet_size = 4096;

// A reply's command is the request's with this bit set.
inline constexpr std::uint16_t reply_bit = 0x8000;

// The sequence number of requests that are not counted.
inline constexpr std::uint16_t uncounted_seqno = 0xDEAD;

inline constexpr std::uint16_t native_service = 0;
inline constexpr std::uint16_t ipmi_service = 1;
inline constexpr std::uint16_t relay_service = 13;

struct [[gnu::packed]] pkt_hdr {
    std::uint16_t pktsize;
    std::uint16_t seqno;
    std::uint16_t cmdno;
    std::uint16_t svc;
};
static_assert(sizeof(pkt_hdr) == 8);

// The host-configuration-change record: it names the MIB groups that are worth reading again.
struct [[gnu::packed]] pkt_0096 {
    static constexpr std::uint16_t command = 0x0096;

    pkt_hdr hdr;
    char data[256];
};
static_assert(sizeof(pkt_0096) == 264);
