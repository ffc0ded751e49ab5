#include "woxd/bmc.h"

#include "common/channel/device.h"
#include "woxd/log.h"
#include "woxd/service_requests.h"
#include "woxd/stop_request.h"

#include <thread>

namespace {

constexpr std::size_t carrier_alignment = 16;
// Whatever is meant for us goes on behind its 16 leading bytes.
constexpr std::size_t shortest_packet = 17;

} // namespace

Unwrapped unwrap(ByteView packet)
{
    const auto head = bytes::read<pkt_agentx_resp>(packet);
    Unwrapped result;

    switch (head.hdr.cmdno) {
    case command::forward_handshake | reply_bit:
    case command::reverse_handshake | reply_bit:
        debuglog("Received HELLO_RESPONSE [0x%04x].\n", head.hdr.cmdno);
        result.error = head.errcode;
        return result;
    case pkt_0096::command | reply_bit:
        debuglog("Received EH_ACTION_RESPONSE. command status code is [0x%04x].\n", head.errcode);
        return result;
    case command::forward_carrier | reply_bit:
    case command::reverse_carrier | reply_bit:
        result.error = head.errcode;
        break;
    default:
        break;
    }

    debuglog("Received packet [0x%04x].\n", head.hdr.cmdno);
    if (packet.size() < head.hdr.pktsize) {
        debuglog("bmc_recv ERROR: pktsize [%d] grtr rc [%d]", head.hdr.pktsize,
                 static_cast<int>(packet.size()));
        result.error = EAGAIN;
        return result;
    }
    result.agentx = bytes::slice(packet, sizeof head, head.agentx_resp_len);
    dump_agentx(result.agentx, "BMC_RECV AgentX packet\n");
    return result;
}

bool Bmc::bmc_init()
{
    if (bmc_fd_)
        return true;

    LastingChannel channel = open_lasting_channel(0);
    bmc_fd_ = std::move(channel.fd);
    if (bmc_fd_)
        debuglog("Opened Mox [%s] fd [%d]\n", channel_path(channel.number).c_str(), bmc_fd_.get());
    else
        woxlog(LOG_ERR, "Failed: no available ZV Mox channels\n");
    std::this_thread::sleep_for(device_pace);
    return static_cast<bool>(bmc_fd_);
}

pkt_hdr Bmc::header(std::size_t size, std::uint16_t seqno, std::uint16_t cmdno) const
{
    return {static_cast<std::uint16_t>(size), seqno, cmdno, service_};
}

bool Bmc::bmc_send(ByteView data, agentx::PduType type)
{
    std::uint16_t cmdno =
        role_ == Role::forward ? command::forward_carrier : command::reverse_carrier;
    if (type == agentx::PduType::response)
        cmdno |= reply_bit;

    const std::size_t unpadded = sizeof(pkt_agentx_req) + data.size();
    const std::size_t size =
        (unpadded + carrier_alignment - 1) / carrier_alignment * carrier_alignment;
    const pkt_agentx_req head{header(size, ++from_bmc_seq_, cmdno), 0,
                              static_cast<std::uint32_t>(data.size())};
    sending_.clear();
    bytes::append(sending_, bytes::of(head));
    bytes::append(sending_, data);
    sending_.resize(size);

    dump_wrdx(sending_, "BMC_SEND WRDX:  ");
    debuglog("Sending %d bytes\n", static_cast<int>(size));
    return write(sending_);
}

bool Bmc::send_record(ByteView record)
{
    debuglog("bmc_send: Sending EH_ACTION_SEND command...\n");
    auto head = bytes::read<pkt_hdr>(record);
    head.seqno = ++from_bmc_seq_;
    debuglog("WRDX pkt: pktsize = %d, seqno = %d, cmdno = %x, svc = %x\n", head.pktsize, head.seqno,
             head.cmdno, head.svc);
    return write(bytes::join({bytes::of(head), bytes::slice(record, sizeof head)}));
}

std::optional<ByteView> Bmc::bmc_recv()
{
    if (!bmc_fd_)
        return ByteView();

    const std::optional<ByteView> packet = zvmox_read(bmc_fd_, received_);
    const int length = packet ? static_cast<int>(packet->size()) : -1;
    if (length <= 0) {
        debuglog("bmc_recv ERROR: zvmox_read() returns rc [%d]", length);
        return std::nullopt;
    }
    debuglog("bmc_recv: Received %d bytes . . .\n", length);

    const auto head = bytes::read<pkt_hdr>(*packet);
    if (packet->size() < shortest_packet) {
        debuglog("zvmox return rc <= 16 [%d]. pktcmdno [0x%x].  Setting rc to 0...", length,
                 head.cmdno);
        dump_wrdx(*packet);
        return ByteView();
    }
    dump_wrdx(*packet, "BMC_RECV WRDX:  ");

    const std::uint16_t reply = head.cmdno | reply_bit;
    if (head.cmdno == command::WRDX_QEL_LOG) {
        serve_event_log_request(*packet);
        write(bytes::of(pkt_8095{header(sizeof(pkt_8095), from_bmc_seq_++, reply)}));
        return ByteView();
    }
    if (head.cmdno == command::WRDX_SHUTDOWN) {
        serve_shutdown_request(*packet);
        write(bytes::of(pkt_8195{header(sizeof(pkt_8195), head.seqno + 1, reply)}));
        return ByteView();
    }

    const Unwrapped content = unwrap(*packet);
    if (content.error != 0) {
        woxlog(LOG_ERR, "bmc_recv ERROR: errno is [0x%x]", content.error);
        return std::nullopt;
    }
    return content.agentx;
}

bool Bmc::write(ByteView packet)
{
    ssize_t written = 0;
    while ((written = zvmox_write(bmc_fd_, packet)) < 0 && errno == EBUSY) {
        if (role_ == Role::reverse && stop_requested())
            return false;
        std::this_thread::sleep_for(device_pace);
    }

    if (written < 0)
        debuglog("bmc_send: errno = [0x%x] ", errno);
    else if (written < std::ssize(packet))
        debuglog("bmc_send ERROR: rc [%d] gtr-eq 0 and less len [%d]", static_cast<int>(written),
                 static_cast<int>(packet.size()));
    return written == std::ssize(packet);
}
