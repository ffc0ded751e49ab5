#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrSe/data_access/usb_discovery.h"
#include "qvrSe/data_access/usb_log.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <ostream>
#include <random>

using snmp::enterprise;
using snmp::Row;
using snmp::Varbinds;
using testing::ContainerEq;
using testing::ElementsAre;

namespace {

const std::string ports = enterprise("1.2.15.1.1");
const std::string log_lun = "/vmfs/devices/disks/mpx.vmhba32-C0-T0-L1";
const std::string device_list = host::listing("localcli storage core device list");

const usb_trap_st nothing;
const usb_trap_st lost{.redundancyLost = true};

std::string event(int second, const std::string& message, int session = 7)
{
    return text::format("2019:06:21:09:00:%02d:%d:%s\r\n", second, session, message.c_str());
}

class UsbEvents : public testing::Test {
protected:
    // The device holds what it was given so far, in erased flash.
    usb_trap_st write(const std::string& more)
    {
        written += more;
        std::string copy = written;
        copy.resize(65536, '\xFF');
        return log.get_latest_events(bytes::of_text(copy), kit);
    }

    std::string written = host::read(log_lun);
    UsbLog log;
    UsbKitState kit;
};

TEST(UsbDiscovery, TakesTheKitWhenItBootsOrFollowsWhatDoes)
{
    const std::string standard = host::read(device_list);
    const std::string kit = standard.substr(standard.find("mpx.vmhba32"));
    const std::string stick = "   Display Name: USB stick\n\n\n\n\n\n   Vendor: Other\n\n"
                              "   Is Boot Device: true\n";
    std::string not_booting = kit;
    not_booting.replace(not_booting.find("Boot Device: true"), 17, "Boot Device: no");

    EXPECT_FALSE(find_usb_kit(stick, ""));
    EXPECT_FALSE(find_usb_kit(not_booting, ""));
    EXPECT_EQ(find_usb_kit(stick + not_booting, "").value().vorlane_LogFileDev, log_lun);
}

TEST_F(UsbEvents, ASummaryThatLacksACardNamesItsSlot)
{
    write(event(1, "Error Status SD1 = (5, 4, 3, 2)", 8) + event(1, "Error Status SD7 = (9)", 8) +
          event(2, "SD1 State Active", 8));
    EXPECT_EQ(kit.Status, Condition::degraded);
    EXPECT_EQ(kit.Count, 1);
    EXPECT_EQ(kit.FailedSlot, 1);
    EXPECT_THAT(kit.Present, ElementsAre(0, 1));
}

TEST_F(UsbEvents, ASummaryCopiedHalfWrittenIsReadOnceWhole)
{
    const std::string summary[] = {
        event(1, "Vorlane part number V741281-002", 8),
        event(1, "Active Fw Version 2.0", 8),
        event(2, "System State Redundant Active", 8),
        event(2, "Error Status SD0 = (50, 40, 0, 1)", 8),
        event(2, "Error Status SD1 = (51, 41, 2, 0)", 8),
        event(3, "SD0 State Active", 8),
    };
    write("");
    ASSERT_EQ(kit.FWVersion, "1.3.2");

    // The kit starts again while yvkd runs, and while yvkd starts.
    for (const bool at_start : {false, true}) {
        if (at_start) {
            log = UsbLog();
            kit = UsbKitState();
        }
        const UsbKitState before = kit;
        EXPECT_EQ(write(summary[0] + summary[1]), nothing);
        EXPECT_EQ(kit.FWVersion, before.FWVersion);
        EXPECT_EQ(kit.Count, 2);
        EXPECT_EQ(kit.Status, Condition::ok);

        // Its last line is still to come: one more copy that shows no more takes it as it is.
        write(summary[2] + summary[3] + summary[4] + summary[5]);
        EXPECT_EQ(kit.FWVersion, before.FWVersion);
        EXPECT_EQ(write(""), nothing);
        EXPECT_EQ(kit.FWVersion, "2.0");
        EXPECT_EQ(kit.PartNumber, "V741281-002");
        EXPECT_EQ(kit.Count, 2);
        EXPECT_EQ(kit.Status, Condition::ok);
        EXPECT_EQ(write(event(4, "Redundancy lost, active card SD0", 8)), lost);
        written = host::read(log_lun);
    }
}

TEST_F(UsbEvents, CountsOfTheSummaryStayAtTheTopAsThoseOfErrors)
{
    write(event(1, "Error Status SD0 = (50, 40, 256, 300)", 8) +
          event(1, "Error Status SD1 = (51, 41, 2, 0)", 8) + event(2, "SD1 State Active", 8));
    EXPECT_THAT(kit.WriteErrorCount, ElementsAre(255, 2));
    EXPECT_THAT(kit.ReadErrorCount, ElementsAre(255, 0));
    EXPECT_EQ(write(event(3, "Transfer Error on (0) read = 256 write = 256", 8)), usb_trap_st{});
}

TEST_F(UsbEvents, WhatAnEarlierRunHandledCountsButIsNotNotified)
{
    log = UsbLog("2019:06:21:09:00:05:");
    EXPECT_EQ(write(event(5, "Transfer Error on (1) read = 3 write = 0") +
                    event(6, "Redundancy lost, active card SD1")),
              lost);
    EXPECT_THAT(kit.ReadErrorCount, ElementsAre(1, 3));
    EXPECT_EQ(kit.FailedSlot, 1);
    EXPECT_EQ(log.lastTimeStamp(), "2019:06:21:09:00:06:");
}

TEST_F(UsbEvents, CountsCompareUnsigned)
{
    write("");
    const auto errors = [&](int second, int count) {
        return write(
                   event(second, text::format("Transfer Error on (0) read = %d write = 0", count)))
            .read_error[0];
    };
    EXPECT_TRUE(errors(1, 200));
    EXPECT_FALSE(errors(2, 100));
    EXPECT_TRUE(errors(3, 256));
    EXPECT_FALSE(errors(4, 300));
}

TEST_F(UsbEvents, NoneIsLostToItsSecondANewSessionOrAClockSetBack)
{
    EXPECT_EQ(write(event(30, "Idle")), nothing);
    EXPECT_EQ(write(event(30, "Redundancy lost, active card SD0")), lost);
    EXPECT_EQ(write(""), nothing);
    EXPECT_EQ(write(event(10, "Redundancy lost, active card SD0")), lost);

    EXPECT_EQ(write(event(40, "Active Fw Version 2.0", 8) + event(41, "Redundancy lost", 8)), lost);
    EXPECT_EQ(kit.FWVersion, "2.0");
    EXPECT_EQ(write(event(42, "Redundancy lost", 8)), lost);
}

TEST_F(UsbEvents, ACopyThatIsEmptyCutOffOrNoiseRepeatsNothing)
{
    EXPECT_EQ(write(event(1, "Redundancy lost") + event(2, "Idle")), lost);

    std::mt19937 random(1);
    Bytes noise(65536);
    std::ranges::generate(noise, [&] { return static_cast<std::uint8_t>(random()); });
    const Bytes cut_off = bytes::copy(bytes::of_text(text::before(written, event(2, "Idle"))));
    for (const Bytes& copy : {Bytes(65536), noise, cut_off}) {
        EXPECT_EQ(log.get_latest_events(copy, kit), nothing);
        EXPECT_EQ(log.lastTimeStamp(), "2019:06:21:09:00:02:");
        EXPECT_EQ(write(""), nothing);
    }
}

TEST_F(UsbEvents, ManyAndOverlongOnesDoNoHarm)
{
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += event(1, "Idle");
    EXPECT_EQ(write(many + event(2, "Redundancy lost " + std::string(5000, 'x'))), lost);
    EXPECT_EQ(kit.PartNumber, "V741281-001");
}

TEST(UsbTable, ServesEveryColumn)
{
    host::start();
    EXPECT_THAT(snmp::row(ports, "1"),
                ContainerEq(Row{{1, "int 1"},
                                {2, "int 2"},
                                {3, "''"},
                                {4, "int 3"},
                                {5, "'/vmfs/devices/disks/mpx.vmhba32-C0-T0-L0'"},
                                {6, "int 7580"},
                                {7, "'ZV'"},
                                {8, "'ZV USB Boot Kit'"},
                                {9, "'1.3.2'"},
                                {10, "'VK0042190620'"},
                                {11, "'V741281-001'"},
                                {12, "int 2"},
                                {13, "hex 01 00"},
                                {14, "hex 00 02"},
                                {15, "'()'"},
                                {16, "'23'"},
                                {17, "int 2"},
                                {18, "int 1"},
                                {19, "int -1"},
                                {20, "int -1"},
                                {21, "int 3"},
                                {22, "hex 01 01"}}));
    EXPECT_EQ(mp::take_events().names(), "");
}

TEST(UsbTable, NotifiesEachEventOnceEvenAcrossARestart)
{
    const auto after = [](const std::string& events) {
        files::append(log_lun, events);
        host::advance(5min);
        return mp::take_events();
    };
    const auto varbinds = [](const char* flags, Row columns) {
        Varbinds all{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                     {enterprise("11.2.11.1.0"), flags}};
        columns.insert({{1, "int 1"},
                        {5, "'/vmfs/devices/disks/mpx.vmhba32-C0-T0-L0'"},
                        {8, "'ZV USB Boot Kit'"},
                        {9, "'1.3.2'"},
                        {10, "'VK0042190620'"},
                        {11, "'V741281-001'"}});
        for (const auto& [column, value] : columns)
            all.push_back({ports + "." + std::to_string(column) + ".1", value});
        return all;
    };

    host::start();
    mp::Events events =
        after(event(1, "Transfer Error on (1) read = 3 write = 4") +
              event(2, "Redundancy lost, active card SD0") + event(3, "Card Sync Failed"));
    EXPECT_EQ(events.names(), "change QVRSTDEQ, 1014, 1012, 1010, 1011");
    EXPECT_EQ(events.varbinds(1014), varbinds("int 12", {}));
    EXPECT_EQ(events.varbinds(1012), varbinds("int 12", {{19, "int 2"}}));
    EXPECT_EQ(events.varbinds(1010),
              varbinds("int 12", {{13, "hex 01 03"}, {15, "'()'"}, {20, "int 2"}}));
    EXPECT_EQ(events.varbinds(1011),
              varbinds("int 12", {{14, "hex 00 04"}, {16, "'23'"}, {20, "int 2"}}));

    EXPECT_EQ(after(event(4, "Redundancy regained") + event(5, "Redundancy lost")).names(),
              "change QVRSTDEQ, 1013, 1012");

    ASSERT_EQ(host::run("simctl stop").status, 0);
    host::start();
    events = after(event(6, "Redundancy regained"));
    EXPECT_EQ(events.names(), "change QVRSTDEQ, 1013");
    EXPECT_EQ(events.varbinds(1013), varbinds("int 8", {}));
}

TEST(UsbTable, FollowsTheLogAgainAfterACopyHasFailed)
{
    host::start();
    const std::string log = host::read(log_lun);
    host::remove(log_lun);
    host::advance(5min);
    host::write(log_lun, log + event(1, "Redundancy lost, active card SD0"));
    host::advance(5min);
    EXPECT_EQ(mp::take_events().names(), "change QVRSTDEQ, 1012");
}

// What the device listing does in yvkd's start-up pass alone.
struct FirstListing {
    const char* name;
    const char* script;
};

void PrintTo(const FirstListing& listing, std::ostream* out)
{
    *out << listing.name;
}

const FirstListing first_listings[] = {
    {"Fails", "exit 1"},
    {"PrintsAComplaint", "echo 'Connection to the host daemon was lost'"},
    {"PrintsNothing", "true"},
};

class AKitWhoseDevicesWereNotListedAtStart : public testing::TestWithParam<FirstListing> {};

TEST_P(AKitWhoseDevicesWereNotListedAtStart, IsFoundLater)
{
    const std::string listing = host::read(device_list);
    host::write("/sim/devices", listing);
    host::script("localcli storage core device list",
                 std::string("[ -e /sim/listed ] || { touch /sim/listed; ") + GetParam().script +
                     "; exit; }; cat /sim/devices");
    host::start();
    EXPECT_THAT(snmp::walk(ports), testing::IsEmpty());

    host::advance(5min);
    EXPECT_EQ(snmp::get(ports + ".9.1"), "'1.3.2'");
    EXPECT_EQ(snmp::get(ports + ".17.1"), "int 2");
    EXPECT_EQ(mp::take_events().names(), "");
    files::append(log_lun, event(1, "Redundancy lost, active card SD0"));
    host::advance(5min);
    EXPECT_EQ(mp::take_events().names(), "change QVRSTDEQ, 1012");
}

INSTANTIATE_TEST_SUITE_P(, AKitWhoseDevicesWereNotListedAtStart, testing::ValuesIn(first_listings),
                         [](const auto& test) { return test.param.name; });

TEST(UsbTable, IsEmptyWithoutTheKit)
{
    host::edit(device_list, "Vorlane", "Other");
    host::edit(device_list, "Vorlane", "Other");
    host::start();
    EXPECT_THAT(snmp::walk(ports), testing::IsEmpty());
}

} // namespace
