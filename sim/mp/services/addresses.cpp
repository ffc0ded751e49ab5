// The native commands that ask for the processor's addresses, which are in /sim/mp/network.
#include "sim/common/state.h"
#include "sim/mp/channel.h"

#include <arpa/inet.h>

#include <algorithm>

namespace sim {
namespace {

constexpr const char* network_file = "/sim/mp/network";
constexpr unsigned native_service = 0;
constexpr unsigned ipv4_settings = 0x0032;
constexpr unsigned ipv6_settings = 0x0120;

// Echoes the request's sequence number and command, the latter with the reply bit.
Packet reply_to(const Packet& request, std::size_t size)
{
    return Packet::with_header(size, request.seqno(), request.cmdno() | reply_bit, native_service);
}

Packet ipv4_reply(const Packet& request)
{
    in_addr address{};
    ::inet_pton(AF_INET, State(network_file).text("ipv4").c_str(), &address);
    return reply_to(request, 276).put32(32, ntohl(address.s_addr));
}

Packet ipv6_reply(const Packet& request)
{
    const State network(network_file);
    Packet reply = reply_to(request, 512);
    reply.put32(8, network.number("ipv6_error")).put32(12, network.number("ipv6_options"));

    std::vector<std::string> entries = split(network.text("ipv6"));
    // The reply has twelve entries whatever the file lists: surplus addresses are dropped, and
    // missing ones become empty strings, which do not parse and so count as unused. At 20 bytes
    // each from offset 20 they end at 260, within the 512.
    entries.resize(12);
    std::size_t offset = 20;
    for (const std::string& entry : entries) {
        std::string address(16, '\0');
        const bool in_use = ::inet_pton(AF_INET6, entry.c_str(), address.data()) == 1;
        // Byte 18 of an entry is 0 if its address parsed and 1 if it did not.
        reply.put(offset, address).put8(offset + 16, 64).put8(offset + 18, in_use ? 0 : 1);
        offset += 20;
    }
    return reply;
}

// Returns false, without replying, for any packet other than the two queries.
bool receive(Channel& channel, const Packet& request)
{
    if (request.svc() != native_service)
        return false;
    if (request.cmdno() == ipv4_settings)
        channel.reply(ipv4_reply(request));
    else if (request.cmdno() == ipv6_settings)
        channel.reply(ipv6_reply(request));
    else
        return false;
    return true;
}

const Service service(receive);

} // namespace
} // namespace sim
