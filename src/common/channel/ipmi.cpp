#include "common/channel/ipmi.h"

#include "common/channel/device.h"

namespace {

constexpr std::size_t max_ipmi_packet = 512;
constexpr std::uint16_t last_seqno = 64;
constexpr int lun_bits = 2;

struct [[gnu::packed]] IPMIHDR {
    std::uint8_t NetFN_LUN;
    std::uint8_t Command;
};
static_assert(sizeof(IPMIHDR) == 2);

// Both packets go on with their data.
struct [[gnu::packed]] IPMI_REQUEST_PACKET {
    pkt_hdr WRDXHeader;
    IPMIHDR IPMIHeader;
};
static_assert(sizeof(IPMI_REQUEST_PACKET) == 10);

struct [[gnu::packed]] IPMI_RESPONSE_PACKET {
    pkt_hdr WRDXHeader;
    IPMIHDR IPMIHeader;
    std::uint8_t CompletionCode;
};
static_assert(sizeof(IPMI_RESPONSE_PACKET) == 11);

std::uint16_t msg_seqno = 0;

Bytes build_request(const KCS_REQPKT& request, std::uint16_t sequence)
{
    IPMI_REQUEST_PACKET head{};
    const ByteView data = bytes::slice(request.data, 0, max_ipmi_packet - sizeof head);
    head.WRDXHeader.pktsize = sizeof head + data.size();
    head.WRDXHeader.seqno = sequence;
    head.WRDXHeader.svc = ipmi_service;
    head.IPMIHeader.NetFN_LUN = request.ucNetFN << lun_bits;
    head.IPMIHeader.Command = request.ucCommand;
    return bytes::join({bytes::of(head), data});
}

} // namespace

std::optional<IpmiResponse> parse_ipmi_reply(ByteView packet, const KCS_REQPKT& request,
                                             std::uint16_t sequence)
{
    const auto head = bytes::read<IPMI_RESPONSE_PACKET>(packet);
    if (packet.size() < sizeof head || head.WRDXHeader.seqno != sequence ||
        head.IPMIHeader.NetFN_LUN >> lun_bits != request.ucNetFN + 1 ||
        head.IPMIHeader.Command != request.ucCommand)
        return std::nullopt;
    return IpmiResponse{head.CompletionCode, bytes::copy(packet.subspan(sizeof head))};
}

std::optional<IpmiResponse> OsKcsExecCmd_WRDX(const Fd& channel, const KCS_REQPKT& request)
{
    msg_seqno = msg_seqno % last_seqno + 1;
    const Bytes packet = build_request(request, msg_seqno);

    auto reply = getResponse(channel, packet);
    if (!reply)
        reply = getResponse(channel, packet);
    if (!reply)
        return std::nullopt;
    return parse_ipmi_reply(*reply, request, msg_seqno);
}
