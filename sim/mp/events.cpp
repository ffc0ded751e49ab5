/*
 * Writes events to the log in the order in which they began, although a notification's text comes
 * later, through snmptrapd. expect_notification reserves a place in a queue, and the trap that
 * snmptrapd prints fills the oldest reserved one. Configuration changes join the queue already
 * complete. An unfilled place holds back what is behind it, so places whose trap will not come
 * have to be dropped. start_trap_receiver has to succeed before await_master_cold_start, which
 * reads from its pipe.
 */
#include "sim/mp/events.h"

#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/common/varbind.h"
#include "sim/mp/agentx.h"
#include "sim/mp/command.h"
#include "sim/mp/connection.h"
#include "sim/mp/master.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>

namespace sim {
namespace {

constexpr std::string_view up_time = "1.3.6.1.2.1.1.3.0";
constexpr std::string_view trap_oid = "1.3.6.1.6.3.1.1.4.1.0";
constexpr std::string_view trap_enterprise = "1.3.6.1.6.3.1.1.4.3.0";

constexpr int start_timeout_ms = 60'000;
constexpr int delivery_timeout_ms = 2'000;

struct {
    std::shared_ptr<Connection> output;
    std::string partial_line;
    bool listening = false;
    bool master_starting = false;
} receiver;

// Events that wait their turn.
struct Waiting {
    std::string event;         // empty while it is a notification under way
    unsigned notification = 0; // which one
};
std::deque<Waiting> waiting;
unsigned last_notification = 0;

bool under_way(const Waiting& entry)
{
    return entry.event.empty();
}

void write_ready_events()
{
    // With A, an open place and B in the queue, A is written and B stays until the place is filled
    // or dropped.
    for (; !waiting.empty() && !under_way(waiting.front()); waiting.pop_front())
        append_line(event_log, waiting.front().event);
}

void give_up_on_lost_notifications()
{
    // Completed events stay, and can now be written.
    std::erase_if(waiting, under_way);
    write_ready_events();
}

std::string name_of(const std::string& trap)
{
    // A trap "oid 1.3.6.1.4.1.232.0.7" becomes "7"; one that is neither this nor coldStart keeps
    // its full value.
    constexpr std::string_view enterprise_specific = "oid 1.3.6.1.4.1.232.0.";
    if (trap.starts_with(enterprise_specific))
        return trap.substr(enterprise_specific.size());
    return trap == "oid 1.3.6.1.6.3.1.1.5.1" ? "coldStart" : trap;
}

void note_notification(std::string_view printed)
{
    std::string whole;
    std::string event;
    for (const std::string& piece : split(printed, '\t')) {
        const Varbind varbind = parse_varbind(piece);
        const std::string field = '\t' + varbind.oid + ' ' + varbind.value;
        whole += field;
        // Inserted in front, so the event begins with the trap's name wherever that varbind
        // stands.
        if (varbind.oid == trap_oid)
            event.insert(0, name_of(varbind.value));
        else if (varbind.oid != up_time && varbind.oid != trap_enterprise)
            event += field;
    }
    // The starting master's own trap is swallowed: it has no place in the queue and would fill
    // another notification's.
    if (receiver.master_starting && event == "coldStart") {
        receiver.master_starting = false;
        return;
    }

    append_line("/sim/mp/notifications", whole.substr(1));
    // The master gets one Notify at a time, so traps come in the order of their places.
    const auto place = std::ranges::find_if(waiting, under_way);
    // A trap that nobody announced gets an entry of its own at the end.
    if (place == waiting.end())
        waiting.push_back({event});
    else
        place->event = event;
    write_ready_events();
}

void read_receiver_output(const std::string& text)
{
    constexpr std::string_view trap = "trap\t"; // see snmptrapd.conf
    std::string& rest = receiver.partial_line;
    // Reads can end in mid-line: after "trap\tx\ntr" one line is handled and "tr" waits for more.
    rest += text;
    for (std::size_t end = 0; (end = rest.find('\n')) != rest.npos; rest.erase(0, end + 1)) {
        const std::string line = rest.substr(0, end);
        if (line.starts_with(trap))
            note_notification(line.substr(trap.size()));
        else if (line.starts_with("NET-SNMP version"))
            receiver.listening = true;
        else
            append_line("/sim/mp/snmptrapd.log", line);
    }
}

// The master's answer to a Notify lets the next one go to it.
std::string flush(const Words& /*arguments*/)
{
    // The timeout starts afresh with each input, so this ends when the queue is empty or after two
    // seconds of silence.
    while (!waiting.empty() &&
           Connection::receive_within(delivery_timeout_ms,
                                      {receiver.output.get(), AgentxLink::awaited_master()}))
        continue;
    give_up_on_lost_notifications();
    return "";
}

const Command flush_command("flush", "wait for the notifications that are under way", flush);

} // namespace

bool start_trap_receiver()
{
    std::array<int, 2> pipe;
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        return false;
    // Our copy of the write end is closed afterwards; held open, it would keep the pipe from
    // reporting its end when the daemon exits.
    spawn_snmp_daemon("snmptrapd", "-n -X -On -Ox", pipe[1]);
    ::close(pipe[1]);
    ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);

    receiver.output = Connection::adopt(pipe[0]);
    receiver.output->on_data = read_receiver_output;
    while (!receiver.listening && receiver.output->receive_within(start_timeout_ms))
        continue;
    return receiver.listening;
}

bool await_master_cold_start()
{
    // Places left from before would otherwise hold up later events or take their traps.
    give_up_on_lost_notifications();
    receiver.master_starting = true;
    while (receiver.master_starting && receiver.output->receive_within(start_timeout_ms))
        continue;
    // After a timeout the flag stays set, so a late coldStart is still swallowed.
    return !receiver.master_starting;
}

unsigned expect_notification()
{
    // Numbers start at 1, as AgentxLink uses 0 for a PDU that is no Notify.
    waiting.push_back({"", ++last_notification});
    return last_notification;
}

void forget_notification(unsigned notification)
{
    // If the trap has already come, its entry is complete and stays; an unknown number changes
    // nothing.
    std::erase_if(waiting, [&](const Waiting& entry) {
        return under_way(entry) && entry.notification == notification;
    });
    write_ready_events();
}

void note_configuration_change(const Packet& record)
{
    // Written at once unless an open place is ahead of it.
    waiting.push_back({"change " + record.text(8)});
    write_ready_events();
}

} // namespace sim
