// The reverse service: HELLO, CONNECT and BYE, and the processor's own notifications for the host's
// trap destinations.
#include "sim/common/control.h"
#include "sim/common/notify.h"
#include "sim/common/state.h"
#include "sim/mp/channel.h"
#include "sim/mp/command.h"

namespace sim {
namespace {

constexpr unsigned handshake = 0x0193;
constexpr unsigned carrier = 0x0194;
enum Operation : unsigned { hello = 1, bye = 2, connect = 3 };

constexpr std::size_t header_size = 16; // of a reply, and of a carrier
constexpr std::size_t registration_size = 36;
constexpr std::size_t full_reply_size = 4084;
constexpr unsigned hello_parts = 3;

constexpr unsigned enterprise = 232;
constexpr unsigned up_time = 12345;

// The reply lists the subtrees that the processor serves, here one in each part.
void greet(Channel& channel, const Packet& request)
{
    // One reply for each part, with the part as its sequence number. The field at 14 says whether
    // more follow: 1, 1, then 0.
    for (unsigned part = 0; part < hello_parts; ++part) {
        Packet reply = Packet::with_header(header_size + registration_size, part,
                                           handshake | reply_bit, request.svc());
        reply.put16(12, part).put16(14, part + 1 < hello_parts);
        // An object identifier in AgentX's compressed form: three numbers after the prefix
        // 1.3.6.1.4. Part 0 therefore names 1.3.6.1.4.1.232.1, and part 2 names 1.3.6.1.4.1.232.3.
        reply.put8(16, 3).put8(17, 4).put32(20, 1).put32(24, enterprise).put32(28, part + 1);
        channel.reply(reply);
    }
    // A later CONNECT depends on this.
    channel.hello_service = request.svc();
}

bool receive(Channel& channel, const Packet& request)
{
    if (request.cmdno() != handshake)
        return false;

    Packet reply = Packet::with_header(header_size, 0, handshake | reply_bit, request.svc());
    // An operation that is not listed gets no reply, yet counts as handled.
    switch (request.u16(8)) {
    case hello:
        if (State(channel_faults).count_down("refused_reverse_hellos"))
            channel.reply(reply); // no subtrees
        else
            greet(channel, request);
        break;
    case connect:
        // A CONNECT without a HELLO before it gets the same reply, but the channel is not marked
        // as taking notifications.
        channel.takes_notifications = channel.hello_service.has_value();
        channel.reply(reply);
        break;
    case bye:
        channel.takes_notifications = false;
        channel.hello_service.reset();
        // BYE is answered with a packet of 4084 bytes, where CONNECT gets a bare header of 16.
        channel.reply(Packet::with_header(full_reply_size, 0, reply.cmdno(), request.svc()));
        break;
    }
    return true;
}

// Sends the bytes in a single carrier and does not split them. They are padded to a multiple of
// 16, with the true length at 12: 100 bytes fill 112 and make a packet of 128.
std::string send_in_carrier(const std::string& agentx)
{
    Channel* channel = reverse_channel();
    if (!channel)
        return "no channel has said CONNECT";
    Packet packet = channel->new_packet(header_size + (agentx.size() + 15) / 16 * 16, carrier);
    channel->send(packet.put32(12, agentx.size()).put(header_size, agentx));
    return "";
}

std::string notify(const Words& arguments)
{
    // The argument is the last number of the trap's identifier, so 6061 gives
    // 1.3.6.1.4.1.232.0.6061. The one variable sent along is sysName.0.
    const std::string trap = "1.3.6.1.4.1.232.0." + arguments[0];
    return send_in_carrier(agentx_notify(up_time, trap, {{"1.3.6.1.2.1.1.5.0", "'mp'"}}));
}

const Service service(receive);

const Command notify_command("notify NUMBER", "send a notification; 6061 announces a reset",
                             notify);

const Command agentx("reverse HEX", "send the reverse proxy any AgentX bytes",
                     [](const Words& arguments) {
                         // Bypasses agentx_notify: the bytes get a carrier around them but are not
                         // checked.
                         return send_in_carrier(from_hex(arguments[0]));
                     });

} // namespace
} // namespace sim
