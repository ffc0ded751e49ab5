/*
 * Passes commands to the simulated management processor and turns its logs into events and packets
 * that a test can compare. Requests go through command(), which settles the host on both sides, so
 * their effects can be looked at as soon as it returns. Stored values and channel faults are plain
 * files, which are read and written directly. Each log line is handed out once, because the
 * positions are kept by host::take_lines().
 */
#include "support/mp.h"

#include "common/util/files.h"
#include "common/util/text.h"
#include "sim/common/control.h"
#include "sim/common/state.h"
#include "support/host.h"

#include <gtest/gtest.h>

namespace mp {
namespace {

const std::string nvram_folder = "/sim/mp/nvram/";

// Tabs separate the fields, since a name such as "change A" has a space of its own. A field
// "1.3.6.1.2.1.1.5.0 'text'" becomes that OID and the value 'text'.
Event parse_event(const std::string& line)
{
    Event event{.name = std::string(text::before(line, "\t")), .varbinds = {}};
    for (const std::string& field : sim::split(text::after(line, "\t"), '\t'))
        event.varbinds.push_back(
            {std::string(text::before(field, " ")), std::string(text::after(field, " "))});
    return event;
}

} // namespace

std::string Events::names() const
{
    std::string list;
    for (const Event& event : all)
        list += (list.empty() ? "" : ", ") + event.name;
    return list;
}

snmp::Varbinds Events::varbinds(int specific, std::size_t skip) const
{
    // `skip` goes down only at a notification with the right number. With `skip` 1, the first
    // match lowers it to 0 and the second is returned.
    for (const Event& event : all)
        if (event.name == std::to_string(specific) && skip-- == 0)
            return event.varbinds;
    ADD_FAILURE() << "too few notifications " << specific << " among: " << names();
    return {};
}

Events take_events()
{
    // Notifications take longer to reach the log than change records do, so the flush has to come
    // before the reading.
    command({"flush"});
    Events events;
    for (const std::string& line : host::take_lines(sim::event_log))
        events.all.push_back(parse_event(line));
    return events;
}

Events events_after(std::chrono::nanoseconds duration)
{
    // Events from before this call that nobody has taken are returned as well; call take_events()
    // first to leave them out.
    host::advance(duration);
    return take_events();
}

std::vector<Packet> take_packets()
{
    std::vector<Packet> packets;
    // The lines of other senders are passed over but count as taken, so a later call does not see
    // them either.
    for (const std::string& line : host::take_lines("mp/packets"))
        if (line.starts_with("host "))
            packets.push_back({{sim::from_hex(text::after(line, "bytes="))},
                               text::number(text::after(line, "device="))});
    return packets;
}

std::vector<std::string> take_agentx()
{
    return host::take_lines("mp/agentx");
}

std::optional<Bytes> nvram(const std::string& name)
{
    host::settle();
    if (const auto value = files::read(nvram_folder + name))
        return Bytes(value->begin(), value->end());
    // A name that was never stored is thus distinct from one whose value is empty.
    return std::nullopt;
}

void set_nvram(const std::string& name, const Bytes& value)
{
    host::write(nvram_folder + name, std::string(value.begin(), value.end()));
}

void spoil_replies(int count, std::string_view edits)
{
    // The edits go in before the count, so that the new count never applies to the old edits.
    host::set(sim::channel_faults, "wrong_reply", edits);
    host::set(sim::channel_faults, "wrong_replies", count);
}

void command(const std::vector<std::string>& words)
{
    host::settle();
    // An empty answer means success; any other text fails the test and is shown in the failure.
    EXPECT_EQ(sim::command_mp(words), "");
    host::settle();
}

void reset()
{
    // Channel descriptors that are open at this point hang up, and their calls fail with ENODEV
    // from then on.
    command({"reset"});
}

void attach()
{
    command({"attach"});
}

void kill_master()
{
    command({"master", "kill"});
}

void start_master()
{
    command({"master", "start"});
}

void freeze_master()
{
    command({"master", "freeze"});
}

void thaw_master()
{
    command({"master", "thaw"});
}

void log_event(const std::string& text)
{
    command({"log", text});
}

void reboot(std::uint32_t delay, const std::string& reason)
{
    command({"reboot", std::to_string(delay), reason});
}

void power_off(std::uint32_t delay, const std::string& reason)
{
    command({"poweroff", std::to_string(delay), reason});
}

void abort_shutdown(const std::string& reason)
{
    command({"abort", reason});
}

void send(const sim::Packet& packet)
{
    // Sent as hex, because a packet may contain zero bytes and others that do not fit in a word of
    // text.
    command({"send", sim::to_hex(packet.bytes)});
}

} // namespace mp
