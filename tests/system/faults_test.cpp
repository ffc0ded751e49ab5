// The whole system in trouble: many changes at once, and faults while a station walks it.

#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/reverse.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <algorithm>

using testing::UnorderedElementsAreArray;

namespace {

const std::string ssd_paths = "t10.ATA_____SSD480V_________________________________WK41B002";

std::vector<std::string> names_of(const mp::Events& events)
{
    std::vector<std::string> names;
    for (const mp::Event& event : events.all)
        names.push_back(event.name);
    return names;
}

std::vector<std::string> trap_names(const std::string& station)
{
    std::vector<std::string> names;
    for (const reverse::Trap& trap : reverse::take_traps(station))
        names.push_back(trap.name);
    return names;
}

TEST(Burst, EveryNotificationArrivesOnceOnBothRoads)
{
    host::start();
    reverse::start();
    for (const std::string& station : reverse::stations)
        trap_names(station);
    mp::take_events();

    // One of each kind, all in the same moment.
    host::set("nic/vmnic0", "link", "down");
    host::edit(host::listing("localcli storage core path list"), "State: active", "State: dead",
               ssd_paths);
    host::set("disks/bay2", "present", 0);
    host::set("fc/board0", "port1_state", 6);
    host::edit(host::listing("localcli iscsi session connection list"), "CID: 1", "CID: 2");
    host::set("nvme/vmhba2", "temperature", 80);

    // iSCSI learns of its changes only when it is asked.
    for (int round = 0; round < 5; ++round) {
        host::advance(140s);
        snmp::get_next(snmp::enterprise("169.2.12.1.1"));
    }

    const std::vector<std::string> notifications{"18012",  "14004",  "5022", "16028",
                                                 "169002", "169001", "1017", "1015"};
    std::vector<std::string> expected = notifications;
    for (const char* group :
         {"QVRNIC,MIB-II", "QVRIDE", "QVRSCSI", "QVRFCA", "QVRISCSI", "QVRSTDEQ"})
        expected.push_back(std::string("change ") + group);
    EXPECT_THAT(names_of(mp::take_events()), UnorderedElementsAreArray(expected));
    for (const std::string& station : reverse::stations)
        EXPECT_THAT(trap_names(station), UnorderedElementsAreArray(notifications)) << station;
}

// The whole tree as a station walks it; empty when the walk did not reach its end.
std::string tree()
{
    const host::Result walk =
        host::run("snmpbulkwalk -v2c -c public -On -Ox -t20 -r0 -Cr25 127.0.0.1 .1.3.6.1");
    return walk.status == 0 ? walk.out : "";
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string_view line : text::lines(text))
        lines.emplace_back(line);
    return lines;
}

void run(const std::string& command)
{
    const host::Result result = host::run(command);
    ASSERT_EQ(result.status, 0) << command << ": " << result.err;
}

// What a listing command prints, put aside while its place holds something else.
constexpr const char* keep_listings = "rm -rf /sim/kept && cp -a /sim/listings /sim/kept && ";
constexpr const char* restore_listings =
    "rm -rf /sim/listings && cp -a /sim/kept /sim/listings && rm -rf /sim/kept";

struct Fault {
    const char* name;
    void (*begin)();
    void (*end)();
    bool collector_survives = true;
};

void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

const Fault faults[] = {
    {"ProcessorReset", [] { mp::reset(); }, [] {}},
    {"BusyDevice", [] { host::set("channel", "busy_writes", 40); },
     [] { host::set("channel", "busy_writes", 0); }},
    {"AllChannelsTaken", [] { host::set("channel", "taken", "all"); },
     [] { host::set("channel", "taken", ""); }},
    {"BridgeKilled",
     [] {
         for (const pid_t bridge : host::pids("woxd"))
             ::kill(bridge, SIGKILL);
         host::settle();
     },
     [] { host::start_woxd(); }},
    {"CollectorKilled", [] { host::stop(host::pid("yvkd-dc"), SIGKILL); }, [] {}, false},
    {"ListingsFail",
     [] {
         run(std::string(keep_listings) +
             "for f in /sim/listings/*; do printf '#!/bin/sh\\nexit 1\\n' >\"$f\"; "
             "chmod +x \"$f\"; done");
     },
     [] { run(restore_listings); }},
    {"ListingsPrintGarbage",
     [] {
         run(std::string(keep_listings) +
             "for f in /sim/listings/*; do head -c 4000 /dev/urandom >\"$f\"; "
             "chmod -x \"$f\"; done");
     },
     [] { run(restore_listings); }},
    {"TmpFull", [] { host::run("cat /dev/zero >/tmp/filler"); }, [] { run("rm /tmp/filler"); }},
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, AreSurvivedAndLeaveNoTrace)
{
    host::start();
    const std::vector<std::string> before = lines_of(tree());
    ASSERT_GT(before.size(), 1000u);

    GetParam().begin();
    for (int round = 0; round < 4; ++round) {
        tree();
        host::advance(100s);
    }
    std::vector<const char*> survivors{"yvkd", "yvkd-kry"};
    if (GetParam().collector_survives)
        survivors.push_back("yvkd-dc");
    for (const char* name : survivors)
        EXPECT_EQ(host::pids(name).size(), 1u) << name;

    GetParam().end();
    // Long enough for every data set to be made and read again.
    std::vector<std::string> after;
    if (!GetParam().collector_survives) {
        // Nobody makes the listings again, but the rest is served.
        host::advance(5min);
        EXPECT_GT(lines_of(tree()).size(), 100u);
        return;
    }
    for (int round = 0; round < 10 && after != before; ++round) {
        host::advance(90s);
        after = lines_of(tree());
    }
    if (after != before) {
        std::ranges::sort(after);
        std::vector<std::string> sorted = before;
        std::ranges::sort(sorted);
        std::vector<std::string> gone;
        std::vector<std::string> come;
        std::ranges::set_difference(sorted, after, std::back_inserter(gone));
        std::ranges::set_difference(after, sorted, std::back_inserter(come));
        ADD_FAILURE() << after.size() << " objects, " << gone.size() << " gone, first "
                      << (gone.empty() ? "" : gone[0]) << "; " << come.size() << " new, first "
                      << (come.empty() ? "" : come[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::ValuesIn(faults),
                         [](const auto& test) { return test.param.name; });

} // namespace
