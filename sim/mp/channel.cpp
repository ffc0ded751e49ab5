/*
 * Accepts the host's connections and offers each packet to the registered services until one takes
 * it. Each connection gets a Channel in one list, which its closing removes again. Services add
 * themselves by constructing a Service, and answer through reply, which can spoil a packet on
 * request before send logs and queues it. The reset command closes the channels first and then
 * lets the services forget their state.
 */
#include "sim/mp/channel.h"

#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/mp/command.h"

#include <algorithm>
#include <cstdlib>
#include <list>

namespace sim {
namespace {

struct Services {
    std::vector<Service::Receive*> receivers;
    std::vector<Service::Reset*> resets;
};

Services& services()
{
    // Made on first use, so a Service constructed at start-up in another file finds it whatever
    // the order of initialization.
    static Services all;
    return all;
}

// Newest first.
std::list<Channel> channels;

void open_channel(const std::shared_ptr<Connection>& connection)
{
    // A list, because the functions below keep this iterator while other channels come and go.
    const auto channel = channels.emplace(channels.begin(), connection);
    connection->on_data = [channel](const std::string& bytes) { channel->receive({bytes}); };
    connection->on_close = [channel] { channels.erase(channel); };
}

void spoil(Packet& packet, const std::string& edit)
{
    // An edit is "size:N" or "OFFSET:HEX": "4:ff" writes 0xff at offset 4, as atoi stops at the
    // colon.
    const std::string value = edit.substr(edit.find(':') + 1);
    if (edit.starts_with("size:"))
        packet.bytes.resize(std::atoi(value.c_str()));
    else
        packet.put(std::atoi(edit.c_str()), from_hex(value));
}

std::string reset(const Words& /*arguments*/)
{
    // Closing runs on_close, which erases the front element; an iterator held across that call
    // would be invalid.
    while (!channels.empty())
        channels.front().hang_up();
    for (Service::Reset* forget : services().resets)
        forget();
    return "";
}

const Command reset_command("reset", "hang up all open channels and start afresh", reset);

} // namespace

Channel::Channel(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)),
      device_(device_of(connection_->fd(), ::getpeername).value_or(-1))
{
}

void Channel::send(const Packet& packet)
{
    log("mp", packet);
    connection_->send(packet.bytes);
}

void Channel::reply(Packet packet)
{
    if (State faults(channel_faults); faults.count_down("wrong_replies"))
        for (const std::string& edit : split(faults.text("wrong_reply")))
            spoil(packet, edit);
    // An edit of "size:0" thus suppresses the reply.
    if (!packet.bytes.empty())
        send(packet);
}

Packet Channel::new_packet(std::size_t size, unsigned cmdno)
{
    // The first number is 1, and 0xFFFF is followed by 1 again.
    seqno_ = seqno_ % 0xFFFF + 1; // never 0, which marks the reply to a handshake
    return Packet::with_header(size, seqno_, cmdno, hello_service.value_or(0));
}

void Channel::receive(const Packet& packet)
{
    log("host", packet);
    // A packet that no service takes is logged and gets no answer.
    for (Service::Receive* serve : services().receivers)
        if (serve(*this, packet))
            return;
}

void Channel::log(const char* sender, const Packet& packet) const
{
    const std::string cmdno = to_hex(packet.slice(5, 1) + packet.slice(4, 1));
    append_line(
        "/sim/mp/packets",
        sender + (" device=" + std::to_string(device_)) + " cmdno=" + cmdno +
            " seqno=" + std::to_string(packet.seqno()) + " svc=" + std::to_string(packet.svc()) +
            " size=" + std::to_string(packet.bytes.size()) + " bytes=" + to_hex(packet.bytes));
}

Service::Service(Receive* receive, Reset* reset)
{
    services().receivers.push_back(receive);
    if (reset)
        services().resets.push_back(reset);
}

Channel* bridge_channel()
{
    // The list is newest first, so the first match is the newest.
    const auto found = std::ranges::find_if(
        channels, [](const Channel& channel) { return channel.hello_service.has_value(); });
    return found == channels.end() ? nullptr : &*found;
}

Channel* reverse_channel()
{
    const auto found = std::ranges::find_if(channels, &Channel::takes_notifications);
    return found == channels.end() ? nullptr : &*found;
}

void serve_channels()
{
    // SOCK_SEQPACKET keeps the packets apart; receive relies on getting one whole packet at a
    // time.
    Connection::listen(channel_socket, SOCK_SEQPACKET, open_channel);
}

} // namespace sim
