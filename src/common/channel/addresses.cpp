#include "common/channel/addresses.h"

#include "common/channel/device.h"
#include "common/util/text.h"

namespace {

constexpr std::uint16_t get_IPv4_settings = 0x0032;
constexpr std::uint16_t get_IPv6_settings = 0x0120;

struct [[gnu::packed]] pkt_8032 {
    pkt_hdr hdr;
    std::uint32_t errcode;
    std::uint32_t rsvd;
    std::uint32_t option_bits;
    char resv[3];
    char nic_condition;
    std::uint16_t mtu;
    std::uint8_t mac_addr[6];
    std::uint8_t ip_addr[4]; // last octet first
    std::uint8_t subnet_mask[4];
    std::uint8_t gateway_ip[4];
    std::uint8_t dns_ip[4];
    char host_name_vek[50];
    char prod_name_nic[50];
    char domain_name_vek[128];
};
static_assert(sizeof(pkt_8032) == 276 && offsetof(pkt_8032, ip_addr) == 32);

struct [[gnu::packed]] v6addr {
    static constexpr std::uint8_t active = 0;

    std::uint8_t addr[16];
    std::uint8_t prefix;
    std::uint8_t source;
    std::uint8_t state;
    std::uint8_t reserved;
};
static_assert(sizeof(v6addr) == 20 && offsetof(v6addr, state) == 18);

struct [[gnu::packed]] pkt_8120 {
    static constexpr std::uint32_t ipv6_enabled = 1 << 0;
    static constexpr std::uint32_t ipv4_enabled = 1 << 1;

    pkt_hdr hdr;
    std::uint32_t errcode;
    std::uint32_t ipv6_options;
    std::uint32_t dhcp_options;
    v6addr address[12];
    std::uint32_t reserved1[5];
    v6addr dns[3];
    v6addr gateway;
    v6addr route1_dest, route1_gate, route2_dest, route2_gate, route3_dest, route3_gate;
    std::uint32_t reserved2[8];
};
static_assert(sizeof(pkt_8120) == 512 && offsetof(pkt_8120, address) == 20);

// The reply to a command without arguments; empty when there is none.
Bytes native_query(std::uint16_t command)
{
    const Fd channel = openMP();
    if (!channel)
        return {};
    const pkt_hdr request{sizeof(pkt_hdr), uncounted_seqno, command, native_service};
    return getResponse(channel, bytes::of(request)).value_or(Bytes());
}

// Groups keep their four digits, and the first run of zero groups becomes "::". The address of all
// zeros marks an unused entry and has no text.
std::string address_text(ByteView address)
{
    constexpr std::size_t groups = 8;
    const auto group = [&](std::size_t i) {
        return bytes::read_big_endian<std::uint16_t>(address, 2 * i);
    };
    const auto join = [&](std::size_t first, std::size_t last) {
        std::string joined;
        for (std::size_t i = first; i < last; ++i)
            joined += text::format("%s%04x", i == first ? "" : ":", group(i));
        return joined;
    };

    std::size_t gap_begin = 0;
    while (gap_begin < groups && group(gap_begin) != 0)
        ++gap_begin;
    std::size_t gap_end = gap_begin;
    while (gap_end < groups && group(gap_end) == 0)
        ++gap_end;

    if (gap_end - gap_begin == groups)
        return {};
    if (gap_end == gap_begin)
        return join(0, groups);
    return join(0, gap_begin) + "::" + join(gap_end, groups);
}

} // namespace

std::optional<std::string> parse_IPv4_reply(ByteView reply)
{
    if (reply.size() < offsetof(pkt_8032, subnet_mask))
        return std::nullopt;
    const auto settings = bytes::read<pkt_8032>(reply);
    const auto& ip = settings.ip_addr;
    return text::format("%d.%d.%d.%d", ip[3], ip[2], ip[1], ip[0]);
}

std::optional<MoxIPv6> parse_IPv6_reply(ByteView reply)
{
    const auto settings = bytes::read<pkt_8120>(reply);
    if (settings.errcode != 0)
        return MoxIPv6{};
    if (reply.size() < offsetof(pkt_8120, reserved1))
        return std::nullopt;

    MoxIPv6 result;
    result.ipv6Enabled = settings.ipv6_options & pkt_8120::ipv6_enabled;
    result.ipv4Enabled = settings.ipv6_options & pkt_8120::ipv4_enabled;
    const auto* entry = std::ranges::find(settings.address, v6addr::active, &v6addr::state);
    if (result.ipv6Enabled && entry != std::end(settings.address))
        result.address = address_text(entry->addr);
    return result;
}

std::optional<std::string> get_Mox_IPv4()
{
    return parse_IPv4_reply(native_query(get_IPv4_settings));
}

std::optional<MoxIPv6> get_Mox_IPv6()
{
    return parse_IPv6_reply(native_query(get_IPv6_settings));
}
