// The forward relay: HELLO and BYE, AgentX in carriers, and the configuration-change record.
#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/mp/channel.h"
#include "sim/mp/events.h"

namespace sim {
namespace {

constexpr unsigned handshake = 0x0093;
constexpr unsigned carrier = 0x0094;
constexpr unsigned hello = 1;

constexpr std::size_t carrier_header = 16;
// With its header, a full carrier comes to 4096 bytes.
constexpr std::size_t carrier_capacity = 4080;

void send_in_carriers(Channel& channel, const Packet& pdu)
{
    const unsigned cmdno = pdu.u8(1) == agentx_response ? carrier | reply_bit : carrier;
    for (std::size_t offset = 0; offset < pdu.bytes.size(); offset += carrier_capacity) {
        const std::string piece = pdu.slice(offset, carrier_capacity);
        // The payload is padded to a multiple of 16, and the word at 12 has its true length. A PDU
        // of 5000 bytes goes as 4080 and 920; the second is padded to 928, which makes a packet of
        // 944.
        Packet packet = channel.new_packet(carrier_header + (piece.size() + 15) / 16 * 16, cmdno);
        channel.send(packet.put32(12, piece.size()).put(carrier_header, piece));
    }
}

void shake_hands(Channel& channel, const Packet& request)
{
    // Whatever the request, the old session ends first. A BYE or a refused HELLO thus leaves the
    // channel without a link.
    channel.hello_service.reset();
    channel.agentx.reset();

    Packet reply = Packet::with_header(12, 0, handshake | reply_bit, request.svc());
    // Anything other than HELLO is treated as BYE and merely acknowledged.
    if (request.u16(8) != hello)
        return channel.reply(reply);
    // An error code counts only beside a sequence number other than 0.
    if (State(channel_faults).count_down("refused_hellos"))
        return channel.reply(reply.put16(2, 1).put32(8, 1));

    channel.hello_service = request.svc();
    channel.agentx = std::make_unique<AgentxLink>();
    // The channel owns the link, so the reference lasts as long as the link does.
    channel.agentx->to_host = [&channel](const Packet& pdu) { send_in_carriers(channel, pdu); };
    channel.reply(reply);
}

bool receive(Channel& channel, const Packet& packet)
{
    switch (packet.cmdno()) {
    case handshake:
        shake_hands(channel, packet);
        return true;
    case carrier:
    case carrier | reply_bit:
        // Carriers outside a session are dropped without an answer. The length at 12 cuts off the
        // padding.
        if (channel.agentx)
            channel.agentx->from_host(packet.slice(carrier_header, packet.u32(12)));
        return true;
    case configuration_change:
        note_configuration_change(packet);
        channel.reply(channel.new_packet(32, configuration_change | reply_bit));
        return true;
    default:
        return false;
    }
}

const Service service(receive);

} // namespace
} // namespace sim
