// The whole system in trouble: many changes at once, faults while a station walks it, and faults
// that are there before it starts.

#include "common/util/files.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/reverse.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>

using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::UnorderedElementsAre;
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

// Names what is gone and what has come, when a walk is not the one expected.
void expect_same(const std::vector<std::string>& expected, const std::vector<std::string>& walked)
{
    if (walked == expected)
        return;
    std::vector<std::string> before = expected;
    std::vector<std::string> after = walked;
    std::ranges::sort(before);
    std::ranges::sort(after);
    std::vector<std::string> gone;
    std::vector<std::string> come;
    std::ranges::set_difference(before, after, std::back_inserter(gone));
    std::ranges::set_difference(after, before, std::back_inserter(come));
    ADD_FAILURE() << after.size() << " objects, " << gone.size() << " gone, first "
                  << (gone.empty() ? "" : gone[0]) << "; " << come.size() << " new, first "
                  << (come.empty() ? "" : come[0]);
}

// What a listing command prints, put aside while its place holds something else.
constexpr const char* keep_listings = "rm -rf /sim/kept && cp -a /sim/listings /sim/kept && ";
constexpr const char* restore_listings =
    "rm -rf /sim/listings && cp -a /sim/kept /sim/listings && rm -rf /sim/kept";

struct Change;

struct Fault {
    std::string name;
    std::function<void()> begin;
    std::function<void()> end;
    bool collector_survives = true;
    // Made while the fault lasts, by a module that it leaves alone, and announced as ever; nothing
    // else may be announced meanwhile.
    const Change* during = nullptr;
    // Made once the host reads as a healthy one again, and announced once.
    const Change* after = nullptr;
    // The tables whose rows the fault leaves as they were ("" for the whole tree).
    std::vector<std::string> kept = {};
    // How soon the change made during the fault is announced.
    std::chrono::seconds announced_within = 6min;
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
    // Told to stop in the middle of its seven network listings, it runs none of the others.
    {"CollectorStoppedMidListing",
     [] {
         const char* interfaces = "localcli network ip interface list";
         host::run("cp " + host::listing(interfaces) + " /sim/interfaces.whole");
         host::script(interfaces, "touch /sim/listing.started; sleep 4; cat /sim/interfaces.whole");
         host::run("rm -f /tmp/yvknic.done");
         ASSERT_TRUE(host::eventually([] { return files::exists("/sim/listing.started"); }));
         host::take_commands();
         EXPECT_EQ(host::stop(host::pid("yvkd-dc")), 0);
         EXPECT_EQ(host::take_commands(), std::vector<std::string>{});
     },
     [] {}, false},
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
    {.name = "TmpFull",
     .begin = [] { host::run("cat /dev/zero >/tmp/filler"); },
     .end = [] { run("rm /tmp/filler"); },
     .kept = {""}},
    {"SasPciQueryFails", [] { host::set("disks/controller", "busy_pci", -1); },
     [] { host::set("disks/controller", "busy_pci", 0); }},
    {"SasDriveUnanswered", [] { host::set("disks/bay6", "busy", -1); },
     [] { host::set("disks/bay6", "busy", 0); }},
    // One that keeps failing loses its link, and so its last change, for good. A query of the
    // native driver is two calls, the first of which sizes the lists of the second: one more failed
    // call could fail the next check's query too.
    {"NicDriversFailAFewCalls",
     [] {
         host::set("nic/vmnic0", "failing_calls", 1);
         host::set("nic/vmnic2", "failing_calls", 2);
     },
     [] {}},
    {"FcBoardUnreadable", [] { host::set("fc/board0", "fail_open", -1); },
     [] { host::set("fc/board0", "fail_open", 0); }},
};

class Faults : public testing::TestWithParam<Fault> {};

void expect_announced(const Change& change, std::chrono::seconds within = 6min);

// The names of the objects under any of the roots: a table's rows, whatever their values.
std::vector<std::string> rows_under(const std::vector<std::string>& walk,
                                    const std::vector<std::string>& roots)
{
    std::vector<std::string> rows;
    for (const std::string& line : walk) {
        const std::string name = line.substr(0, line.find(' '));
        if (std::ranges::any_of(
                roots, [&](const std::string& root) { return name.starts_with(root + "."); }))
            rows.push_back(name);
    }
    return rows;
}

TEST_P(Faults, AreSurvivedAndLeaveNoTrace)
{
    host::start();
    const std::vector<std::string> before = lines_of(tree());
    ASSERT_GT(before.size(), 1000u);
    mp::take_events();

    GetParam().begin();
    for (int round = 0; round < 4; ++round) {
        const std::vector<std::string> during = lines_of(tree());
        if (!GetParam().kept.empty()) {
            EXPECT_EQ(rows_under(during, GetParam().kept), rows_under(before, GetParam().kept))
                << "round " << round;
        }
        host::advance(100s);
    }
    if (GetParam().during)
        expect_announced(*GetParam().during, GetParam().announced_within);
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
    expect_same(before, after);
    if (GetParam().after) {
        mp::take_events();
        expect_announced(*GetParam().after);
    }
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::ValuesIn(faults),
                         [](const auto& test) { return test.param.name; });

// Faults that are already there when yvkd starts. A reading that failed is no reading: once the
// fault has passed, the host reads as a healthy one does, nothing was announced that the hardware
// did not do, and a change that it then makes is announced once.

void prompt_iscsi()
{
    for (int round = 0; round < 3; ++round) {
        host::advance(140s);
        snmp::get_next(snmp::enterprise("169.2.12.1.1"));
    }
}

// Changes that the hardware makes, and what each announces.
struct Change {
    std::function<void()> make;
    std::vector<std::string> announced;
    // Puts the hardware back, announcing what it will.
    std::function<void()> undo = {};
};

// Nothing was announced before the change, and what it announces comes once. A module notices a
// change at its next refresh, and that may come after the next load of its table: allow for two of
// both.
void expect_announced(const Change& change, std::chrono::seconds within)
{
    EXPECT_EQ(mp::take_events().names(), "");
    change.make();
    const auto made = std::chrono::steady_clock::now();
    std::vector<std::string> announced;
    const auto take = [&] {
        std::ranges::copy(names_of(mp::take_events()), back_inserter(announced));
    };
    EXPECT_TRUE(host::eventually(
        [&] {
            take();
            return announced.size() >= change.announced.size();
        },
        6min));
    EXPECT_LE(std::chrono::steady_clock::now() - made, within) << "announced late";
    // Long enough for anything announced twice to come.
    host::advance(4min);
    take();
    EXPECT_THAT(announced, UnorderedElementsAreArray(change.announced));
    if (change.undo) {
        change.undo();
        host::advance(4min);
        mp::take_events();
    }
}

const Change pulled_cable{[] { host::set("nic/vmnic0", "link", "down"); },
                          {"18012", "change QVRNIC,MIB-II"},
                          [] { host::set("nic/vmnic0", "link", "up"); }};
const Change pulled_drive{[] { host::set("disks/bay2", "present", 0); },
                          {"5022", "change QVRSCSI"}};
const Change dead_path{[] {
                           host::edit(host::listing("localcli storage core path list"),
                                      "State: active", "State: dead", ssd_paths);
                       },
                       {"14004", "change QVRIDE"},
                       [] {
                           host::edit(host::listing("localcli storage core path list"),
                                      "State: dead", "State: active", ssd_paths);
                       }};
const Change lost_connection{[] {
                                 host::edit(host::listing("localcli iscsi session connection list"),
                                            "CID: 1", "CID: 2");
                                 prompt_iscsi();
                             },
                             {"169002", "169001", "change QVRISCSI"}};
const Change hot_disk{[] { host::set("nvme/vmhba2", "temperature", 80); },
                      {"1017", "1015", "change QVRSTDEQ"},
                      [] { host::set("nvme/vmhba2", "temperature", 37); }};

const std::string usb_log = "/vmfs/devices/disks/mpx.vmhba32-C0-T0-L1";

void append_usb_log(const std::vector<std::string>& lines)
{
    std::string log = host::read(usb_log);
    for (const std::string& line : lines)
        log += line + "\n";
    host::write(usb_log, log);
}

// The summary with which the boot device begins a session, the same as that of the last one.
std::vector<std::string> usb_session(int session)
{
    std::vector<std::string> lines;
    for (const char* message :
         {"Vorlane part number V741281-001", "Active Fw Version 1.3.2",
          "System State Redundant Active", "Error Status SD0 = (50, 40, 0, 1)",
          "Error Status SD1 = (51, 41, 2, 0)", "SD0 State Active", "SD1 State Active"})
        lines.push_back(text::format("2019:06:22:09:00:00:%d:%s", session, message));
    return lines;
}

const Change redundancy_lost{
    [] { append_usb_log({"2019:06:22:10:00:00:8:Redundancy lost, active card SD0"}); },
    {"1012", "change QVRSTDEQ"}};

struct StartFault {
    std::string name;
    std::function<void()> set;
    // After the coldStart; none for a fault that passes by itself.
    std::function<void()> clear;
    Change change;
    // What else a healthy host shows, beyond its tree.
    std::function<void()> check = {};
    // Lines of the tree whose values the fault's own changes move: the times of a link's change.
    std::vector<std::string> moved = {};
    // The tables that the fault may leave without rows, but never with rows of its own making.
    std::vector<std::string> kept = {};
};

void PrintTo(const StartFault& fault, std::ostream* out)
{
    *out << fault.name;
}

// The first lines of a listing, as a command that fails part of the way through prints them.
std::string first_lines(std::string_view command, std::size_t count)
{
    const std::string listing = host::read(host::listing(command));
    std::size_t end = 0;
    for (std::size_t line = 0; line < count && end != std::string::npos; ++line)
        end = listing.find('\n', end + 1);
    return listing.substr(0, end);
}

// The health log's OS Info record comes, once, and only as the version listing gives it.
void expect_identity_as_listed()
{
    std::vector<std::string> identities;
    EXPECT_TRUE(host::eventually([&] {
        for (const std::string& line : host::take_lines("mp/health-log"))
            if (line.starts_with("record OS Info, "))
                identities.push_back(line);
        return !identities.empty();
    }));
    host::advance(3min);
    for (const std::string& line : host::take_lines("mp/health-log"))
        if (line.starts_with("record OS Info, "))
            identities.push_back(line);
    EXPECT_EQ(identities,
              std::vector<std::string>{
                  "record OS Info, Type=5, Vendor=5, Bits=64, Major Version=6, Minor Version=7, "
                  "Build Number=100, Patch Number=0, Service Pack=0, "
                  R"(OS Name="VMware ESXi", OS Version="6.7.0 Build-100 Update 3")"});
}

const StartFault start_faults[] = {
    {"FcBoardFailsItsFirstOpen",
     [] { host::set("fc/board0", "fail_open", 1); },
     {},
     {[] { host::set("fc/board0", "port1_state", 6); }, {"16028", "change QVRFCA"}}},
    {"FcAdapterUnreadable",
     [] { host::set("fc/board1", "fail_open", 2); },
     {},
     {[] { host::set("fc/board1", "port0_state", 6); }, {"16028", "change QVRFCA"}}},
    {"FcPortFailsThrice",
     [] { host::set("fc/board0", "fail_port", 3); },
     {},
     {[] { host::set("fc/board0", "port1_state", 6); }, {"16028", "change QVRFCA"}}},
    // Cleared once yvkd has started: what the fields here can tell of a fault that lasts.
    {"FcLocationUnknownThroughTheStart",
     [] { host::set("fc/board0", "fail_pci_ids", -1); },
     [] { host::set("fc/board0", "fail_pci_ids", 0); },
     {[] { host::set("fc/board0", "port1_state", 6); }, {"16028", "change QVRFCA"}}},
    {"SasPciQueryFailsThrice",
     [] { host::set("disks/controller", "busy_pci", 3); },
     {},
     pulled_drive},
    {"SasPciQueryFailsThroughTheStart", [] { host::set("disks/controller", "busy_pci", -1); },
     [] { host::set("disks/controller", "busy_pci", 0); }, pulled_drive},
    {"SasDriveListFails",
     [] { host::set("disks/controller", "busy_drive_list", 1); },
     {},
     pulled_drive},
    {"SasDriveFails", [] { host::set("disks/bay2", "busy", 1); }, {}, pulled_drive},
    {"SasControllerFails", [] { host::set("disks/controller", "busy_info", 1); }, {}, pulled_drive},
    {"SasEnclosuresFail",
     [] { host::set("disks/controller", "busy_enclosures", 1); },
     {},
     pulled_drive},
    {"SataPathsUnlisted",
     [] { host::fail_listing("localcli storage core path list", 1); },
     {},
     dead_path},
    {"IscsiAdaptersUnlisted",
     [] { host::fail_listing("localcli iscsi adapter list", 2); },
     {},
     lost_connection},
    {"IscsiSessionsUnlisted",
     [] { host::fail_listing("localcli iscsi session list", 2); },
     {},
     lost_connection},
    {"NvmeThresholdUnreadable", [] { host::set("nvme/vmhba2", "failing", "features"); },
     [] { host::set("nvme/vmhba2", "failing", ""); }, hot_disk},
    {"PciListingBreaksOff",
     [] {
         run("rm -f /opt/yvk/pcilist.txt");
         const char* pci = "localcli hardware pci list";
         // Far enough for the management processor, and so for the check that the server is ours.
         host::fail_listing(pci, 1, first_lines(pci, 200));
     },
     {},
     pulled_drive},
    {"NicDriversFailTheirFirstCalls",
     [] {
         host::set("nic/vmnic0", "failing_calls", 3);
         host::set("nic/vmnic2", "failing_calls", 5);
     },
     {},
     pulled_cable},
    {"NicDriverFailsThroughTheStart", [] { host::set("nic/vmnic0", "failing_calls", -1); },
     [] { host::set("nic/vmnic0", "failing_calls", 0); }, pulled_cable},
    // The cable of one port goes in while its driver fails, beside a port that is up all along.
    {"NicDriversFailThroughTheStartAndACableGoesIn",
     [] {
         host::set("nic/vmnic0", "link", "down");
         host::set("nic/vmnic0", "failing_calls", -1);
         host::set("nic/vmnic1", "failing_calls", -1);
     },
     [] {
         host::set("nic/vmnic0", "link", "up");
         host::advance(90s);
         host::set("nic/vmnic0", "failing_calls", 0);
         host::set("nic/vmnic1", "failing_calls", 0);
     },
     pulled_cable,
     [] {
         EXPECT_THAT(names_of(mp::take_events()),
                     UnorderedElementsAre("18011", "change QVRNIC,MIB-II"));
     },
     // the port's, in the interface table and in the logical map
     {".1.3.6.1.2.1.2.2.1.9.1 ", ".1.3.6.1.4.1.232.18.2.2.1.1.17.1 "}},
    {"RoutesUnlisted",
     [] { host::fail_listing("localcli network ip route ipv4 list", 1); },
     {},
     pulled_cable},
    {"VersionUnlisted",
     [] {
         host::take_lines("mp/health-log");
         host::fail_listing("localcli system version get", 1);
     },
     {},
     pulled_cable,
     expect_identity_as_listed},
    {"VersionUnlistedThrice",
     [] {
         host::take_lines("mp/health-log");
         host::fail_listing("localcli system version get", 3);
     },
     {},
     pulled_cable,
     expect_identity_as_listed},
    {"AgentSettingsCutShort",
     [] {
         const char* settings = "localcli --formatter=xml system snmp get";
         host::fail_listing(settings, 1, first_lines(settings, 9));
     },
     {},
     pulled_cable},
    {"UsbDevicesUnlisted",
     [] { host::fail_listing("localcli storage core device list", 1); },
     {},
     redundancy_lost},
    {"UsbSummaryCopiedHalfWritten",
     [] {
         const auto summary = usb_session(8);
         append_usb_log({summary.begin(), summary.begin() + 2});
     },
     [] {
         const auto summary = usb_session(8);
         append_usb_log({summary.begin() + 2, summary.end()});
     },
     redundancy_lost},
    {"InterfacesUnlisted",
     [] { host::fail_listing("localcli network ip interface list", 1); },
     {},
     pulled_cable},
    {"FileSystemsUnlisted", [] { host::fail_listing("df -u", 1); }, {}, pulled_cable},
    {"ModulesUnlisted",
     [] { host::fail_listing("localcli system module list", 1); },
     {},
     pulled_cable},
    {"UsageSampleFails",
     [] {
         host::take_lines("mp/health-log");
         host::fail_listing("esxtop -c esxtoprc -b -n 1", 2);
     },
     {},
     pulled_cable,
     [] {
         std::vector<std::string> memory;
         EXPECT_TRUE(host::eventually([&] {
             for (const std::string& line : host::take_lines("mp/health-log"))
                 if (line.starts_with("record Memory Usage, "))
                     memory.push_back(line);
             return !memory.empty();
         }));
         EXPECT_THAT(memory, Each("record Memory Usage, Physical Memory MBytes Used=25536, "
                                  "Physical Memory MBytes Free=40000, Kernel Memory MBytes "
                                  "Used=1536, NonKernel Memory MBytes Used=24000"));
     }},
    {"IntervalsUnreadable",
     [] {
         mp::set_nvram("JVHVM8", {0x10, 0x0e, 0, 0}); // an hour
         host::set("mp/nvram-faults", "JVHVM8", 3);   // one reading's three tries
         host::set("mp/nvram-faults", "JVHVM9", 3);
     },
     {},
     pulled_cable,
     [] {
         EXPECT_EQ(mp::take_events().names(), "11003");
         EXPECT_TRUE(host::eventually([] { return files::exists("/tmp/yvk-bbUsageDis"); }));
     }},
    {"HealthLogRefusesFirstRecords",
     [] {
         host::take_lines("mp/health-log");
         host::set("mp/health", "refused_records", 2);
     },
     {},
     pulled_cable,
     [] {
         std::string logged;
         EXPECT_TRUE(host::eventually([&] {
             for (const std::string& line : host::take_lines("mp/health-log"))
                 logged += line + "\n";
             return text::contains(logged, "record OS Info, ") &&
                    text::contains(logged, "record Software, ");
         })) << logged;
     }},
    {"HealthLogRefusesEightRecords",
     [] {
         host::take_lines("mp/health-log");
         // The first eight records of the start, whichever they are.
         host::set("mp/health", "refused_records", 8);
     },
     {},
     pulled_cable,
     [] {
         std::string logged;
         EXPECT_TRUE(host::eventually([&] {
             for (const std::string& line : host::take_lines("mp/health-log"))
                 logged += line + "\n";
             return text::contains(logged, "record OS Logical Disk, Index=1, ") &&
                    text::contains(logged, "record OS Logical Disk, Index=2, ") &&
                    text::contains(logged, "record OS Info, ");
         })) << logged;
     }},
};

class StartFaults : public testing::TestWithParam<StartFault> {};

TEST_P(StartFaults, PassAndLeaveNoTrace)
{
    const StartFault& fault = GetParam();
    const auto walk = [&] {
        std::vector<std::string> lines = lines_of(tree());
        std::erase_if(lines, [&](const std::string& line) {
            return std::ranges::any_of(
                fault.moved, [&](const std::string& start) { return line.starts_with(start); });
        });
        return lines;
    };
    host::start();
    const std::vector<std::string> healthy = walk();
    ASSERT_GT(healthy.size(), 1000u);
    for (const char* name : {"yvkd", "yvkd-dc", "yvkd-kry"})
        for (const pid_t process : host::pids(name))
            host::stop(process);
    mp::take_events();

    fault.set();
    EXPECT_EQ(host::start_yvkd(), "coldStart");
    if (!fault.kept.empty()) {
        std::vector<std::string> healthy_rows = rows_under(healthy, fault.kept);
        std::ranges::sort(healthy_rows);
        for (const std::string& row : rows_under(lines_of(tree()), fault.kept))
            EXPECT_TRUE(std::ranges::binary_search(healthy_rows, row)) << row;
    }
    if (fault.clear)
        fault.clear();
    std::vector<std::string> walked;
    for (int round = 0; round < 12 && walked != healthy; ++round) {
        host::advance(90s);
        walked = walk();
    }
    expect_same(healthy, walked);
    if (fault.check)
        fault.check();
    expect_announced(fault.change);
}

INSTANTIATE_TEST_SUITE_P(, StartFaults, testing::ValuesIn(start_faults),
                         [](const auto& test) { return test.param.name; });

// Each of the collector's listings, failing for good or printing a line of noise as if it were a
// listing, at start and while the host runs.

const Change fc_link_lost{[] { host::set("fc/board0", "port1_state", 6); },
                          {"16028", "change QVRFCA"}};
const Change fc_link_flap{[] { host::set("fc/board0", "port1_state", 6); },
                          {"16028", "change QVRFCA"},
                          [] { host::set("fc/board0", "port1_state", 2); }};

// The tables that read the listings.
const std::vector<std::string> nic_tables{".1.3.6.1.4.1.232.18.2.3.1", ".1.3.6.1.2.1.2.2"};
const std::vector<std::string> sata_tables{".1.3.6.1.4.1.232.14.2.4.1"};
const std::vector<std::string> path_tables{".1.3.6.1.4.1.232.14.2.4.1", ".1.3.6.1.4.1.232.5.5.2.1"};
const std::vector<std::string> device_tables{".1.3.6.1.4.1.232.14.2.4.1",
                                             ".1.3.6.1.4.1.232.1.2.15.1"};
const std::vector<std::string> adapter_tables{".1.3.6.1.4.1.232.16.2.7.1",
                                              ".1.3.6.1.4.1.232.5.5.1.1"};
const std::vector<std::string> iscsi_tables{".1.3.6.1.4.1.232.169.2.2.1"};
const std::vector<std::string> file_system_tables{".1.3.6.1.4.1.232.11.2.4.1"};
const std::vector<std::string> module_tables{".1.3.6.1.4.1.232.11.2.7.2"};
const std::vector<std::string> process_tables{".1.3.6.1.2.1.25.4.2", ".1.3.6.1.4.1.232.11.2.6.1"};
const std::vector<std::string> entity_tables{".1.3.6.1.2.1.47.1.2.1"};

struct Listing {
    const char* name;
    const char* command;
    // Of a module that the listing's failure leaves alone.
    const Change& during;
    // Of a module that reads the listing.
    const Change& after;
    // The tables that read it; none for a listing that only the health log reads.
    const std::vector<std::string>& tables;
};

const std::vector<std::string> no_tables;

const Listing listings[] = {
    {"Nics", "localcli network nic list", dead_path, pulled_cable, nic_tables},
    {"StoragePaths", "localcli storage core path list", hot_disk, dead_path, path_tables},
    {"StorageDevices", "localcli storage core device list", hot_disk, redundancy_lost,
     device_tables},
    {"StorageAdapters", "localcli storage core adapter list", hot_disk, fc_link_lost,
     adapter_tables},
    {"IscsiAdapters", "localcli iscsi adapter list", hot_disk, lost_connection, iscsi_tables},
    {"FileSystems", "df", dead_path, pulled_cable, file_system_tables},
    {"Modules", "localcli system module list", dead_path, pulled_cable, module_tables},
    {"Processes", "ps -cu", dead_path, pulled_cable, process_tables},
    {"ProcessCounts", "ps -C", dead_path, pulled_cable, no_tables},
    {"Version", "localcli system version get", dead_path, pulled_cable, entity_tables},
    {"AgentSettings", "localcli --formatter=xml system snmp get", dead_path, pulled_cable,
     entity_tables},
};

// A change made while a listing hangs, of a module that does not wait for it, is announced as
// soon as on a healthy host, no more than the collector's limit on a command later: a dead SATA
// path or a lost FC link takes up to 3 minutes there.
constexpr auto command_limit = 40s;
constexpr auto announced_within = 3min + command_limit;

struct Hang {
    const char* name;
    const char* command;
    const Change& during;
    const std::vector<std::string>& tables;
};

const Hang hangs[] = {
    {"Nics", "localcli network nic list", dead_path, nic_tables},
    {"StoragePaths", "localcli storage core path list", fc_link_flap, path_tables},
    {"StorageDevices", "localcli storage core device list", fc_link_flap, device_tables},
    {"StorageAdapters", "localcli storage core adapter list", dead_path, adapter_tables},
    {"Esxtop", "esxtop -c esxtoprc -b -n 1", dead_path, no_tables},
};

constexpr const char* noise = "Connection to the host daemon was lost\n";

void break_listing(const std::string& command, const std::string& body)
{
    const std::string file = host::listing(command);
    run("cp -p " + file + " " + file + ".whole");
    host::script(command, body);
}

void mend_listing(const std::string& command)
{
    const std::string file = host::listing(command);
    run("mv " + file + ".whole " + file);
}

std::vector<Fault> listing_faults()
{
    std::vector<Fault> rows;
    for (const Listing& listing : listings) {
        const std::string command = listing.command;
        rows.push_back({.name = std::string(listing.name) + "FailForGood",
                        .begin = [command] { break_listing(command, "exit 1"); },
                        .end = [command] { mend_listing(command); },
                        .during = &listing.during,
                        .after = &listing.after,
                        .kept = listing.tables});
        rows.push_back(
            {.name = std::string(listing.name) + "PrintNoise",
             .begin = [command] { break_listing(command, std::string("printf '") + noise + "'"); },
             .end = [command] { mend_listing(command); },
             .during = &listing.during,
             .after = &listing.after,
             .kept = listing.tables});
    }
    for (const Hang& hang : hangs) {
        const std::string command = hang.command;
        rows.push_back({.name = std::string(hang.name) + "Hang",
                        .begin =
                            [command] {
                                break_listing(command, "sleep 900; cat " + host::listing(command) +
                                                           ".whole");
                            },
                        .end = [command] { mend_listing(command); },
                        .during = &hang.during,
                        .kept = hang.tables,
                        .announced_within = announced_within});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Listings, Faults, testing::ValuesIn(listing_faults()),
                         [](const auto& test) { return test.param.name; });

std::vector<StartFault> listing_start_faults()
{
    std::vector<StartFault> rows;
    for (const Listing& listing : listings) {
        const std::string command = listing.command;
        // It lasts through the start and some minutes more.
        rows.push_back({std::string(listing.name) + "FailForGood",
                        [command] { break_listing(command, "exit 1"); },
                        [command] {
                            host::advance(5min);
                            mend_listing(command);
                        },
                        listing.after,
                        {},
                        {},
                        listing.tables});
        rows.push_back({std::string(listing.name) + "PrintNoise",
                        [command] { host::fail_listing(command, 3, noise, 0); },
                        {},
                        listing.after,
                        {},
                        {},
                        listing.tables});
    }
    for (const Hang& hang : hangs) {
        const std::string command = hang.command;
        rows.push_back({std::string(hang.name) + "Hang",
                        [command] {
                            break_listing(command,
                                          "sleep 900; cat " + host::listing(command) + ".whole");
                        },
                        [command] {
                            host::advance(5min);
                            mend_listing(command);
                        },
                        hang.during,
                        {},
                        {},
                        hang.tables});
    }
    // Through the start and some minutes more.
    rows.push_back({"TmpFull",
                    [] { host::run("cat /dev/zero >/tmp/filler"); },
                    [] {
                        host::advance(5min);
                        run("rm /tmp/filler");
                    },
                    pulled_cable,
                    {},
                    {},
                    {""}});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Listings, StartFaults, testing::ValuesIn(listing_start_faults()),
                         [](const auto& test) { return test.param.name; });

// The devices that the modules ask themselves: the SATA disks, the NVMe disks, the boot device's
// log and the management processor's channel and NVRAM. Each fails for good and an odd number of
// times, while the host runs and at start.

const char* const ata_commands = "identify sct statistics temperature wear serial";

// Both SATA disks turn their commands down, one with sense data and one with a failed request.
void reject_ata(int rejections)
{
    for (const char* disk : {"disks/sata1", "disks/sata2"}) {
        host::set(disk, "reject", ata_commands);
        if (rejections > 0)
            host::set(disk, "rejections", rejections);
    }
    host::set("disks/sata2", "reject_as", "error");
}

void accept_ata()
{
    for (const char* disk : {"disks/sata1", "disks/sata2"})
        host::set(disk, "reject", "");
}

const char* const nvme_calls = "identify log features";

void fail_nvme(int failures)
{
    host::set("nvme/vmhba2", "failing", nvme_calls);
    host::set("nvme/vmhba10", "failing", "open");
    if (failures > 0) {
        host::set("nvme/vmhba2", "failures", failures);
        host::set("nvme/vmhba10", "failures", failures);
    }
}

void mend_nvme()
{
    for (const char* disk : {"nvme/vmhba2", "nvme/vmhba10"})
        host::set(disk, "failing", "");
}

const std::string usb_log_aside = "/sim/usb-log.whole";

void take_usb_log_away()
{
    run("mv " + usb_log + " " + usb_log_aside);
}

void put_usb_log_back()
{
    run("mv " + usb_log_aside + " " + usb_log);
}

// The log as a copy made while the device was being reset gives it: its first lines only.
void cut_usb_log()
{
    run("cp -p " + usb_log + " " + usb_log_aside + " && head -c 100 " + usb_log_aside + " >" +
        usb_log);
}

void fail_nvram(long long reads)
{
    host::set("mp/nvram-faults", "JVHVM8", reads);
    host::set("mp/nvram-faults", "JVHVM9", reads);
}

const Fault device_faults[] = {
    {.name = "SataDisksTurnCommandsDown",
     .begin = [] { reject_ata(0); },
     .end = accept_ata,
     .during = &hot_disk,
     .after = &dead_path},
    {.name = "SataDisksTurnCommandsDownThrice",
     .begin = [] { reject_ata(3); },
     .end = [] {},
     .during = &hot_disk,
     .after = &dead_path},
    {.name = "NvmeCallsFail",
     .begin = [] { fail_nvme(0); },
     .end = mend_nvme,
     .during = &dead_path,
     .after = &hot_disk},
    {.name = "NvmeCallsFailThrice",
     .begin = [] { fail_nvme(3); },
     .end = [] {},
     .during = &dead_path,
     .after = &hot_disk},
    {.name = "UsbLogDeviceGone",
     .begin = take_usb_log_away,
     .end = put_usb_log_back,
     .during = &dead_path,
     .after = &redundancy_lost},
    {.name = "UsbLogCopiedCutShort",
     .begin = cut_usb_log,
     .end = put_usb_log_back,
     .during = &dead_path,
     .after = &redundancy_lost},
    {.name = "IntervalsUnreadable",
     .begin = [] { fail_nvram(-1); },
     .end = [] { fail_nvram(0); },
     .during = &hot_disk,
     .after = &dead_path},
    {.name = "ChannelWritesFailThrice",
     .begin = [] { host::set("channel", "failing_writes", 3); },
     .end = [] {},
     .during = &hot_disk,
     .after = &dead_path},
    {.name = "ChannelRepliesLostOnce",
     .begin = [] { host::set("channel", "failing_reads", 1); },
     .end = [] {},
     .during = &hot_disk,
     .after = &dead_path},
};

INSTANTIATE_TEST_SUITE_P(Devices, Faults, testing::ValuesIn(device_faults),
                         [](const auto& test) { return test.param.name; });

void expect_test_trap_and_usage_off()
{
    EXPECT_EQ(mp::take_events().names(), "11003");
    EXPECT_TRUE(host::eventually([] { return files::exists("/tmp/yvk-bbUsageDis"); }));
}

const StartFault device_start_faults[] = {
    {"SataDisksTurnCommandsDownThrice", [] { reject_ata(3); }, {}, dead_path},
    {"SataDisksTurnCommandsDownThroughTheStart", [] { reject_ata(0); }, accept_ata, dead_path},
    {"NvmeCallsFailThrice", [] { fail_nvme(3); }, {}, hot_disk},
    {"NvmeCallsFailThroughTheStart", [] { fail_nvme(0); }, mend_nvme, hot_disk},
    {"UsbLogDeviceGoneThroughTheStart", take_usb_log_away, put_usb_log_back, redundancy_lost},
    {"UsbLogCopiedCutShortThroughTheStart", cut_usb_log, put_usb_log_back, redundancy_lost},
    {"IntervalsUnreadableThroughTheStart",
     [] {
         mp::set_nvram("JVHVM8", {0x10, 0x0e, 0, 0}); // an hour
         fail_nvram(-1);
     },
     [] { fail_nvram(0); }, pulled_cable, expect_test_trap_and_usage_off},
};

INSTANTIATE_TEST_SUITE_P(Devices, StartFaults, testing::ValuesIn(device_start_faults),
                         [](const auto& test) { return test.param.name; });

} // namespace

namespace {

// A usage sampler that never gets a sample is tried less and less often, and keeps no other data
// set waiting: each listing runs at its pace, and a dead disk is announced.
struct BrokenSampler {
    const char* name;
    const char* body;
};

void PrintTo(const BrokenSampler& sampler, std::ostream* out)
{
    *out << sampler.name;
}

const BrokenSampler broken_samplers[] = {{"Fails", "exit 1"}, {"PrintsNothing", "true"}};

class BrokenUsageSampler : public testing::TestWithParam<BrokenSampler> {};

TEST_P(BrokenUsageSampler, StarvesNoListing)
{
    const std::string esxtop = "esxtop -c esxtoprc -b -n 1";
    host::start();
    host::script(esxtop, GetParam().body);
    host::take_commands();
    mp::take_events();
    dead_path.make();
    host::advance(10min);

    std::map<std::string, int> runs;
    for (const std::string& command : host::take_commands())
        ++runs[command];
    // After 5, 10, 20 and 40 s, then once a minute.
    EXPECT_LE(runs["esxtop -c /opt/yvk/esxtoprc -b -n 1"], 15);
    // A set waits at most its period and then its consumer's check: 60 and 60 s for the SATA disks,
    // 120 and 120 s for SAS and for Fibre Channel.
    EXPECT_GE(runs["localcli storage core device list"], 5);
    EXPECT_GE(runs["localcli storage core path list"], 5 + 2);
    EXPECT_GE(runs["localcli storage core adapter list"], 2 + 2);
    EXPECT_THAT(names_of(mp::take_events()), UnorderedElementsAreArray(dead_path.announced));
}

INSTANTIATE_TEST_SUITE_P(, BrokenUsageSampler, testing::ValuesIn(broken_samplers),
                         [](const auto& test) { return test.param.name; });

// What another user can put at a name in /tmp before yvkd starts, where the clean-up at start does
// not take it away: a folder with a file in it, or a hard link to a file of root's there.

constexpr const char* victim_in_tmp = "/tmp/victim";

void plant_folder(const char* name)
{
    run(text::format("rm -f /tmp/%s && mkdir /tmp/%s && echo kept >/tmp/%s/inside", name, name,
                     name));
}

void plant_hard_link(const char* name)
{
    run(text::format("echo kept >%s && rm -f /tmp/%s && ln %s /tmp/%s", victim_in_tmp, name,
                     victim_in_tmp, name));
}

// Nothing was in the way for longer than a pass, and nothing planted was written through.
void expect_planted_passed()
{
    EXPECT_THAT(host::syslog(), Not(HasSubstr("Failed to create")));
    EXPECT_THAT(host::read("/var/log/console"), Not(HasSubstr("Failed to create")));
    if (files::exists(victim_in_tmp)) {
        EXPECT_EQ(host::run(std::string("cat ") + victim_in_tmp).out, "kept\n");
    }
}

// As at the host's boot: not yet logged.
void plant_at_boot_marker(void (*plant)(const char*))
{
    host::take_lines("mp/health-log");
    plant("kryboot.marker");
}

void expect_boot_logged()
{
    EXPECT_TRUE(host::eventually([] {
        for (const std::string& line : host::take_lines("mp/health-log"))
            if (line.starts_with("record OS Boot"))
                return true;
        return false;
    }));
}

const StartFault planted_start_faults[] = {
    {"FolderAtTheSataPathListing",
     [] { plant_folder("yvk-sata-stat.txt"); },
     {},
     dead_path,
     expect_planted_passed},
    {"FolderAtTheFcMarker",
     [] { plant_folder("yvkfc.done"); },
     {},
     fc_link_lost,
     expect_planted_passed},
    {"FolderAtTheMemoryLock",
     [] { plant_folder("qvrhomem"); },
     {},
     pulled_cable,
     expect_planted_passed},
    {"HardLinkAtTheMemoryLock",
     [] { plant_hard_link("qvrhomem"); },
     {},
     pulled_cable,
     expect_planted_passed},
    {"FolderAtTheBootMarker",
     [] { plant_at_boot_marker(plant_folder); },
     {},
     pulled_cable,
     [] {
         expect_boot_logged();
         expect_planted_passed();
     }},
    {"HardLinkAtTheBootMarker",
     [] { plant_at_boot_marker(plant_hard_link); },
     {},
     pulled_cable,
     [] {
         expect_boot_logged();
         expect_planted_passed();
     }},
};

INSTANTIATE_TEST_SUITE_P(Planted, StartFaults, testing::ValuesIn(planted_start_faults),
                         [](const auto& test) { return test.param.name; });

} // namespace
