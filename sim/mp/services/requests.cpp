// What the processor asks of the host: to log a text, and to reboot or power off.
#include "sim/mp/channel.h"
#include "sim/mp/command.h"

#include <cstdlib>

namespace sim {
namespace {

constexpr unsigned event_log_text = 0x0095;
constexpr unsigned shutdown_request = 0x0195;
constexpr std::size_t text_offset = 16;
constexpr const char* no_bridge = "no channel has said HELLO";

// The values are sent as they are, in the word at 8.
enum class Action : unsigned { power_off = 0, reboot = 1, abort = 2 };

// The text's NUL keeps the packet above the 16 bytes at which the bridge drops it.
std::string send_request(unsigned cmdno, unsigned first, unsigned second, const std::string& text)
{
    // Looked up for each request, since a channel may have come or gone since the last. Without
    // one, the explanation becomes the command's output.
    Channel* channel = bridge_channel();
    if (!channel)
        return no_bridge;
    Packet packet = channel->new_packet(text_offset + text.size() + 1, cmdno);
    channel->send(packet.put32(8, first).put32(12, second).put(text_offset, text));
    return "";
}

std::string request_shutdown(Action action, const std::string& delay, const std::string& reason)
{
    // The delay becomes an unsigned 32-bit number: text that is not a number gives 0, and -1 gives
    // 4294967295.
    return send_request(shutdown_request, static_cast<unsigned>(action), std::atoll(delay.c_str()),
                        reason);
}

std::string send_raw(const Words& arguments)
{
    Channel* channel = bridge_channel();
    if (!channel)
        return no_bridge;
    // The bytes go out unchanged, with no header or sequence number added, so HEX must contain the
    // whole packet.
    channel->send({from_hex(arguments[0])});
    return "";
}

const Command log("log TEXT", "have the host log an event", [](const Words& arguments) {
    // The length leaves out the NUL: for "ab" it is 2, in a packet of 16 + 2 + 1 = 19 bytes.
    return send_request(event_log_text, arguments[0].size(), 0, arguments[0]);
});

const Command reboot("reboot DELAY REASON", "have the host reboot", [](const Words& arguments) {
    return request_shutdown(Action::reboot, arguments[0], arguments[1]);
});

const Command off("poweroff DELAY REASON", "have the host power off", [](const Words& arguments) {
    return request_shutdown(Action::power_off, arguments[0], arguments[1]);
});

// Goes out as the same shutdown request as the other two, with its own action and a delay of 0.
const Command abort("abort REASON", "call off a reboot or power-off", [](const Words& arguments) {
    return request_shutdown(Action::abort, "0", arguments[0]);
});

const Command raw("send HEX", "send the bridge any packet", send_raw);

} // namespace
} // namespace sim
