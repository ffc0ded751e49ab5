// The stand-in management processor: what it was sent, what it stores, and what it can be made to
// do. Faults of the channel are keys of /sim/channel: host::set("channel", "busy_writes", 3).
#pragma once

#include "common/util/bytes.h"
#include "sim/common/packet.h"
#include "support/snmp.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

struct Event {
    std::string name;        // "change QVRIDE", "14004", "coldStart"
    snmp::Varbinds varbinds; // without sysUpTime, snmpTrapOID and snmpTrapEnterprise
};

struct Events {
    std::vector<Event> all;

    // "change QVRIDE, 14004"; empty when nothing was sent.
    std::string names() const;
    // Of the first notification with that number, or of a later one.
    snmp::Varbinds varbinds(int specific, std::size_t skip = 0) const;
};

// The configuration-change records and notifications since the last call, in the order sent.
Events take_events();
// Those of the next `duration` of the host's time.
Events events_after(std::chrono::nanoseconds duration);

struct Packet : sim::Packet {
    int device;
};

// The packets that the host has written since the last call.
std::vector<Packet> take_packets();
// The PDUs since the last call: "host Close reason=5", "host Register 1.3.6...", "master Get".
std::vector<std::string> take_agentx();

std::optional<Bytes> nvram(const std::string& name);
void set_nvram(const std::string& name, const Bytes& value);

// Spoils the next `count` replies (-1: all) as /sim/channel describes: spoil_replies(1, "10:c1").
void spoil_replies(int count, std::string_view edits);

// Any command of "simctl mp", with the host at rest before and after.
void command(const std::vector<std::string>& words);

void reset();
// Lets yvkd reach the master without woxd.
void attach();
void kill_master();
void start_master();
// The master stays connected and answers nothing, until it is thawed.
void freeze_master();
void thaw_master();

// Requests to the bridge, on the newest channel that has said HELLO.
void log_event(const std::string& text);
void reboot(std::uint32_t delay, const std::string& reason);
void power_off(std::uint32_t delay, const std::string& reason);
void abort_shutdown(const std::string& reason);
void send(const sim::Packet& packet);

} // namespace mp
