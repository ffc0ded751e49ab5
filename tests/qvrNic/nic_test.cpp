/*
 * Runs the agent on a simulated host and checks it from outside, through the SNMP values it serves
 * and the events it raises. A test prepares drivers and listings, calls host::start, changes the
 * host and lets simulated time pass, with mp::events_after for the link checks or renew_listings
 * for the command listings. State set before the start is what the agent first finds; state set
 * later is a change that it has to notice. Link changes are expected as one change record followed
 * by a notification for each port, 18012 for a lost link and 18011 for one that is back.
 */
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

namespace {

using testing::ContainerEq;
using testing::HasSubstr;

const std::string logical = snmp::enterprise("18.2.2.1.1");
const std::string physical = snmp::enterprise("18.2.3.1.1");
const std::string interfaces = "1.3.6.1.2.1.2.2.1";
const std::string addresses = "1.3.6.1.2.1.4.20.1";
const std::string routes = "1.3.6.1.2.1.4.21.1";
const std::string if_number = "1.3.6.1.2.1.2.1.0";

// Comes first in the event names whenever links changed, once for all ports that changed in the
// same check.
const std::string record = "change QVRNIC,MIB-II";

// A column's values, from the first row to the last.
std::string column(const std::string& entry, int number)
{
    std::string all;
    // The walk starts at the column itself, so any subtree can be read this way, not just a table
    // column.
    for (const snmp::Varbind& cell : snmp::walk(entry + "." + std::to_string(number)))
        all += (all.empty() ? "" : ", ") + cell.value;
    return all;
}

// One condition is served in four places, and they have to agree: two integers and a byte in each
// of two octet strings. The tests expect 2 while all is well and 4 once a link has been lost.
void expect_module_condition(int condition)
{
    const std::string value = "int " + std::to_string(condition);
    EXPECT_EQ(snmp::get(snmp::enterprise("18.1.3.0")), value);
    EXPECT_EQ(snmp::get(snmp::enterprise("18.2.2.2.0")), value);
    EXPECT_EQ(snmp::octets(snmp::get(snmp::enterprise("11.2.10.7.0"))).at(14), condition);
    // The condition is the second of these four bytes, at offset 73; the bytes around it are
    // fixed.
    EXPECT_EQ(snmp::octets(snmp::get(snmp::enterprise("11.2.10.1.0"))).substr(72, 4),
              std::string({1, static_cast<char>(condition), 1, 45}));
}

// Long enough for two link checks, even when only the pings turn the rotation.
constexpr auto two_checks = 5min;

// The first request may only consume listings that were made before the change.
void renew_listings()
{
    for (int round = 0; round < 2; ++round) {
        // The value is dropped; the request is made for its effect on the listings.
        snmp::get(if_number);
        host::advance(80s);
    }
}

TEST(Nic, ServesTheAdapters)
{
    EXPECT_EQ(host::start(), "coldStart");
    // Columns 33 and 36 hold the same speed in bits and in megabits per second: 1000000000 and
    // 1000.
    EXPECT_THAT(snmp::row(physical, "1"),
                ContainerEq(snmp::Row{{1, "int 1"},
                                      {2, "hex 01 00 00 00"},
                                      {3, "int 255"},
                                      {4, "hex 02 5a 56 00 00 a0"},
                                      {5, "int 0"},
                                      {6, "int 0"},
                                      {7, "int 10"},
                                      {8, "int -1"},
                                      {9, "int 0"},
                                      {10, "int 1"},
                                      {11, "int 3"},
                                      {12, "int 2"},
                                      {13, "int 2"},
                                      {14, "int 2"},
                                      {15, "int 1"},
                                      {16, "counter 4000"},
                                      {17, "counter 5000"},
                                      {18, "counter 28"},
                                      {19, "counter 24"},
                                      {20, "counter 1"},
                                      {21, "counter 2"},
                                      {22, "counter 3"},
                                      {23, "counter 4"},
                                      {24, "counter 5"},
                                      {25, "counter 6"},
                                      {26, "counter 7"},
                                      {27, "counter 8"},
                                      {28, "counter 9"},
                                      {29, "counter 10"},
                                      {30, "counter 11"},
                                      {31, "'Slot 0'"},
                                      {32, "'Z71010-B01'"},
                                      {33, "gauge 1000000000"},
                                      {34, "int 2"},
                                      {35, "int -1"},
                                      {36, "gauge 1000"},
                                      {37, "counter 1000000"},
                                      {38, "counter 800000"},
                                      {39, "'ZV Ethernet 1Gb 2-port N112i Adapter'"},
                                      {40, "int -1"},
                                      {41, "'20.14.54'"},
                                      {42, "int -1"},
                                      {43, "'0000:02:00.0'"}}));
    // Slots and ports read together: the port number starts again at 1 in each slot, so the five
    // NICs are 0/1, 0/2, 1/1, 1/2 and 2/1.
    EXPECT_EQ(column(physical, 5), "int 0, int 0, int 1, int 1, int 2");
    EXPECT_EQ(column(physical, 10), "int 1, int 2, int 1, int 2, int 1");
    EXPECT_EQ(column(physical, 11), "int 3, int 2, int 3, int 1, int 3");
    EXPECT_EQ(column(physical, 12), "int 2, int 2, int 2, int 1, int 2");
    // The third and fifth ports have links of 10000 and 100000 Mb/s, which in bits exceed the
    // 4294967295 that a gauge can hold, so 0 is served here and column 36 carries the speed. The
    // fourth is 0 because it has no link.
    EXPECT_EQ(column(physical, 33), "gauge 1000000000, gauge 100000000, gauge 0, gauge 0, gauge 0");
    EXPECT_EQ(column(physical, 34), "int 2, int 5, int 9, int 1, int 1");
    EXPECT_EQ(column(physical, 36), "gauge 1000, gauge 100, gauge 10000, gauge 0, gauge 100000");
    // Neither the model table nor SMBIOS knows the last one.
    EXPECT_EQ(snmp::get(physical + ".32.5"), "'UNKNOWN'");
    EXPECT_EQ(snmp::get(physical + ".39.5"), "'CN5 100Gb 1-port Adapter'");
    EXPECT_EQ(snmp::get(physical + ".41.5"), "'16.24.1000'");

    EXPECT_THAT(snmp::row(logical, "3"),
                ContainerEq(snmp::Row{{1, "int 3"},
                                      {2, "hex 03 00 00 00"},
                                      {3, "'Logical Interface for vmnic2'"},
                                      {4, "int 2"},
                                      {5, "int 1"},
                                      {6, "int 1"},
                                      {7, "hex 03"},
                                      {8, "hex 02 5a 56 00 00 a2"},
                                      {9, "int 2"},
                                      {10, "int 2"},
                                      {11, "int 2"},
                                      {12, "counter 0"},
                                      {13, "''"},
                                      {14, "gauge 0"},
                                      {15, "int 0"},
                                      {16, "''"},
                                      {17, "ticks 0"},
                                      {18, "int 0"},
                                      {19, "gauge 10000"},
                                      {20, "'fe80::5a:56ff:fe00:b1 2001:db8:5100:aaaa::20'"},
                                      {21, "'vmnic2'"},
                                      {22, "int 1"},
                                      {23, "'0000:12:00.0'"}}));
    EXPECT_EQ(column(logical, 11), "int 2, int 2, int 2, int 1, int 2");
    EXPECT_EQ(column(logical, 22), "int 2, int 2, int 1, int 1, int 2");
    EXPECT_EQ(snmp::get(logical + ".14.1"), "gauge 1000000000");
    EXPECT_EQ(snmp::get(logical + ".20.5"), "'N/A'");

    // The table lies inside the registration of the scalar that follows it.
    const snmp::Varbinds map = snmp::below(snmp::enterprise("18.2.2"));
    // 23 columns for five ports, and the one scalar. A walk that stopped at the end of the table
    // would miss the last value.
    ASSERT_EQ(map.size(), 23u * 5 + 1);
    EXPECT_EQ(map.back(), (snmp::Varbind{"2.0", "int 2"}));
    // Column 1 of this subtree is the module's three leading scalars, of which the third is the
    // condition.
    EXPECT_EQ(column(snmp::enterprise("18"), 1), "int 1, int 45, int 2");
    expect_module_condition(2);
    // The fourth port has no link from the start, which is neither news nor a failure.
    EXPECT_EQ(mp::events_after(two_checks).names(), "");
}

TEST(Nic, ServesMib2)
{
    host::start();
    EXPECT_EQ(snmp::get(if_number), "int 5");
    // The interface count, and 21 columns for five ports.
    EXPECT_EQ(snmp::bulk_walk("1.3.6.1.2.1.2").size(), 1 + 21u * 5);
    // Unlike the gauges of the adapter tables, column 5 stops at the largest value: 10 Gb/s is
    // served as 4294967295, not as 0.
    EXPECT_THAT(snmp::row(interfaces, "3"),
                ContainerEq(snmp::Row{{1, "int 3"},
                                      {2, "'ZVX Ethernet 10Gb 2-port N212S Adapter'"},
                                      {3, "int 6"},
                                      {4, "int 9000"},
                                      {5, "gauge 4294967295"},
                                      {6, "hex 02 5a 56 00 00 a2"},
                                      {7, "int 1"},
                                      {8, "int 1"},
                                      {9, "ticks 0"},
                                      {10, "counter 7000000"},
                                      {11, "counter 89300"},
                                      {12, "counter 700"},
                                      {13, "counter 21"},
                                      {14, "counter 8"},
                                      {15, "counter 0"},
                                      {16, "counter 6000000"},
                                      {17, "counter 78900"},
                                      {18, "counter 1100"},
                                      {19, "counter 22"},
                                      {20, "counter 8"},
                                      {21, "gauge 0"}}));
    EXPECT_EQ(column(interfaces, 7), "int 1, int 1, int 1, int 2, int 1");
    EXPECT_EQ(column(interfaces, 8), "int 1, int 1, int 1, int 2, int 1");
    // The last column that MIB-II defines for interfaces is not served at all, so the answer is
    // about the object and not about the instance.
    EXPECT_EQ(snmp::get(interfaces + ".22.1"), "noSuchObject");

    EXPECT_THAT(snmp::row(addresses, "4"), ContainerEq(snmp::Row{{1, "ip 198.51.100.20"},
                                                                 {2, "int 4"},
                                                                 {3, "ip 255.255.255.0"},
                                                                 {4, "int 1"},
                                                                 {5, "int 9000"}}));
    // The fifth port has no IP address and therefore no row, so there are four rows for five
    // ports.
    EXPECT_EQ(column(addresses, 2), "int 1, int 2, int 3, int 4");

    EXPECT_THAT(snmp::row(routes, "3"), ContainerEq(snmp::Row{{1, "ip 198.51.100.0"},
                                                              {2, "int 3"},
                                                              {3, "int -1"},
                                                              {4, "int -1"},
                                                              {5, "int -1"},
                                                              {6, "int -1"},
                                                              {7, "ip 198.51.100.20"},
                                                              {8, "int 1"},
                                                              {9, "int 1"},
                                                              {10, "int 0"},
                                                              {11, "ip 255.255.255.0"},
                                                              {12, "int -1"}}));
    EXPECT_EQ(column(routes, 1), "ip 0.0.0.0, ip 192.0.2.0, ip 198.51.100.0");

    host::write(host::listing("localcli network ip route ipv4 list"),
                "Network\n-------\n10.0.0.0 255.0.0.0 10.0.0.1 vmk7\n");
    renew_listings();
    // A new listing replaces the table, so the three earlier routes are gone. No port belongs to
    // vmk7, and its route is kept with interface 0.
    EXPECT_EQ(column(routes, 1), "ip 10.0.0.0");
    EXPECT_EQ(column(routes, 2), "int 0");
}

TEST(Nic, AListingWhoseCommandFailsChangesNothing)
{
    host::start();
    const snmp::Varbinds before[] = {snmp::walk(routes), snmp::walk(addresses)};
    // Without this check two empty walks would compare equal below and the test would prove
    // nothing.
    ASSERT_EQ(before[0].size(), 3u * 12);
    const std::string woxd_addresses = host::read("/opt/yvk/ipv4.txt");

    for (const char* command :
         {"localcli network ip route ipv4 list", "localcli network ip interface ipv4 get"})
        host::script(command, "echo Network; echo -------; exit 1");
    renew_listings();
    EXPECT_EQ(snmp::walk(routes), before[0]);
    EXPECT_EQ(snmp::walk(addresses), before[1]);
    EXPECT_EQ(host::read("/opt/yvk/ipv4.txt"), woxd_addresses);
}

TEST(Nic, ReadsTheRoutesOfEsxi50)
{
    // Has to be set before the start, so that the agent finds this release when it comes up.
    host::set("uname", "release", "5.0.0");
    host::start();
    // The rows follow the order of this release's listing, in which the default route comes last
    // and not first.
    EXPECT_EQ(column(routes, 1), "ip 192.0.2.0, ip 198.51.100.0, ip 0.0.0.0");
    EXPECT_EQ(column(routes, 7), "ip 192.0.2.20, ip 198.51.100.20, ip 192.0.2.20");
}

TEST(Nic, NotifiesAPulledCableAndItsReturn)
{
    // Both notifications carry the same ten values in the same order and differ in the flags and
    // the link status alone. Instance 2 is vmnic1, the second port of slot 0.
    const auto varbinds = [](const char* flags, const char* status) {
        return snmp::Varbinds{
            {"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
            {snmp::enterprise("11.2.11.1.0"), flags},
            {physical + ".5.2", "int 0"},
            {physical + ".10.2", "int 2"},
            {snmp::enterprise("2.2.4.17.0"), "'ZV0380'"},
            {physical + ".14.2", status},
            {snmp::enterprise("1.2.13.1.1.5.2.1"), "'ZV Ethernet 1Gb 2-port N112i Adapter'"},
            {physical + ".32.2", "'Z71010-B01'"},
            {"1.3.6.1.2.1.4.20.1.1.192.0.2.20", "ip 192.0.2.20"},
            {logical + ".20.2", "'2001:db8::20 fe80::5a:56ff:fe00:a0'"},
        };
    };
    host::start();
    host::set("nic/vmnic1", "link", "down");
    mp::Events events = mp::events_after(two_checks);
    // Has to hold before the varbinds of 18012 are looked up.
    ASSERT_EQ(events.names(), record + ", 18012");
    EXPECT_THAT(events.varbinds(18012), ContainerEq(varbinds("int 16", "int 4")));
    expect_module_condition(4);
    // The pulled cable gives 4, while the fourth port, without a link since the start, stays at 1.
    // That difference is why the module condition was 2 before and is 4 now.
    EXPECT_EQ(column(physical, 14), "int 2, int 4, int 2, int 1, int 2");
    EXPECT_EQ(snmp::get(physical + ".36.2"), "gauge 0");
    EXPECT_EQ(snmp::get(logical + ".11.2"), "int 5");
    // A pulled cable changes the operational status in column 8 but not the administrative one.
    EXPECT_EQ(snmp::get(interfaces + ".7.2"), "int 1");
    EXPECT_EQ(snmp::get(interfaces + ".8.2"), "int 2");
    // The host had been up for a day at the start.
    const int changed_at = text::number(text::word(snmp::get(interfaces + ".9.2"), 1));
    // Ticks are hundredths of a second. The change may be seen at any time in the five minutes, so
    // the middle is 86400 + 150 s and the tolerance 150 s: anything from 8640000 to 8670000
    // passes.
    EXPECT_NEAR(changed_at, (86400 + 150) * 100, 150 * 100);

    host::set("nic/vmnic1", "link", "up");
    events = mp::events_after(two_checks);
    ASSERT_EQ(events.names(), record + ", 18011");
    EXPECT_THAT(events.varbinds(18011), ContainerEq(varbinds("int 8", "int 2")));
    expect_module_condition(2);
}

TEST(Nic, PortsThatChangeTogetherShareOneRecordEvenWithoutListings)
{
    host::start();
    host::stop(host::pid("yvkd-dc"));
    host::run("rm -f /tmp/yvknic.done /tmp/yvk-nic-list.txt");
    // No time passes between these two changes, so that they can share one record. The
    // notifications then come in the order of the ports, whichever way each link went.
    host::set("nic/vmnic3", "link", "up");
    host::set("nic/vmnic4", "link", "down");
    const mp::Events events = mp::events_after(two_checks);
    ASSERT_EQ(events.names(), record + ", 18011, 18012");
    // The text ends after 41 characters, before the ":20" that the table shows at the end of this
    // address.
    EXPECT_EQ(events.varbinds(18011).at(9).value, "'fe80::5a:56ff:fe00:b1 2001:db8:5100:aaaa:'");
    EXPECT_EQ(events.varbinds(18012).at(8),
              (snmp::Varbind{addresses + ".1.0.0.0.0", "ip 0.0.0.0"}));
    expect_module_condition(4);
}

TEST(Nic, AChangeThatARequestSeesFirstIsNotifiedOnce)
{
    host::start();
    for (const auto& [link, speed, notification] :
         {std::tuple{"down", "gauge 0", "18012"}, {"up", "gauge 1000000000", "18011"}}) {
        host::advance(65s);
        // A check uses the fault up, and no other follows within 30 s.
        host::set("nic/vmnic1", "failing_calls", 1);
        // Waits until a check has just run. The change below is then made with time to spare
        // before the next one, so that the request is the first to see it.
        ASSERT_TRUE(host::eventually(
            [] { return text::contains(host::read("nic/vmnic1"), "failing_calls 0"); }));

        host::set("nic/vmnic0", "link", link);
        EXPECT_EQ(snmp::get(interfaces + ".5.1"), speed);
        // The request serves the new speed but raises no event. It must not mark the change as
        // known either, or the check that follows would have nothing left to report.
        EXPECT_EQ(mp::take_events().names(), "");
        EXPECT_EQ(mp::events_after(two_checks).names(), record + ", " + notification);
    }
}

TEST(Nic, OnlyADriverThatKeepsFailingLosesItsLink)
{
    host::start();
    // Both faults pass by themselves, and a link must outlive one failed query without a
    // notification.
    host::set("nic/vmnic0", "failing_calls", 1);
    host::set("nic/vmnic2", "failing_calls", 2); // one query
    EXPECT_EQ(mp::events_after(two_checks).names(), "");

    // From here on the two ports fail for good in different ways: vmnic0 can no longer be opened,
    // while vmnic2 opens and its calls fail. Column 12 keeps them apart as 1 and 4, but both count
    // as a lost link.
    host::remove("/dev/vmnic0");
    host::set("nic/vmnic2", "failing_calls", -1);
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18012, 18012");
    EXPECT_EQ(column(physical, 12), "int 1, int 2, int 4, int 1, int 2");
    expect_module_condition(4);
    // The error number 2 is ENOENT, for the device file removed above.
    EXPECT_THAT(host::syslog(), HasSubstr("ERROR: get_phys_link_status(): could not open socket "
                                          "for vmnic0, (errno=2)"));

    // An empty file is enough for the port to open again.
    host::write("/dev/vmnic0", "");
    host::set("nic/vmnic2", "failing_calls", 0);
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18011, 18011");
    expect_module_condition(2);
}

TEST(Nic, AdaptersWhoseDriversFailAtTheStartKeepTheirRows)
{
    host::set("nic/vmnic0", "unsupported", 3); // the driver information
    host::set("nic/vmnic3", "failing_calls", -1);
    host::start();
    for (const std::string& entry : {physical, logical, interfaces})
        EXPECT_EQ(column(entry, 1), "int 1, int 2, int 3, int 4, int 5");
    EXPECT_EQ(snmp::get(physical + ".39.1"), "'EMPTY'");
    // The two ports whose drivers failed get -1 for their port number, while their neighbours are
    // numbered as usual.
    EXPECT_EQ(column(physical, 10), "int -1, int 2, int 1, int -1, int 1");
    EXPECT_EQ(mp::events_after(two_checks).names(), "");

    // The link is watched even though the driver information could not be read.
    host::set("nic/vmnic0", "link", "down");
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18012");
}

// A link that has only failed to be read has not changed when it is read at last, however many
// failures came first, and whichever kind of driver it has.
TEST(Nic, ALinkReadAtLastAfterFailuresAtTheStartIsNoNews)
{
    host::set("nic/vmnic0", "failing_calls", 3);
    // Two failing calls make one query here, so five fail two queries and the first half of a
    // third.
    host::set("nic/vmnic2", "failing_calls", 5);
    host::set("nic/vmnic3", "failing_calls", 7);
    host::set("nic/vmnic4", "failing_calls", -1);
    host::start();
    // Twice the usual time, so that the limited faults are used up and the links are really read.
    // vmnic4 goes on failing.
    EXPECT_EQ(mp::events_after(2 * two_checks).names(), "");
    host::set("nic/vmnic4", "failing_calls", 0);
    EXPECT_EQ(mp::events_after(two_checks).names(), "");
    // The same statuses as after a start without faults.
    EXPECT_EQ(column(interfaces, 7), "int 1, int 1, int 1, int 2, int 1");
    EXPECT_EQ(column(interfaces, 8), "int 1, int 1, int 1, int 2, int 1");
    expect_module_condition(2);

    host::set("nic/vmnic0", "link", "down");
    host::set("nic/vmnic3", "link", "up");
    // Real changes after the first reading are reported as usual, which shows that the silence
    // above was not a loss of watching.
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18012, 18011");
}

// A link whose driver fails through the start is first as the NIC list showed it: a cable put in
// or pulled meanwhile is news once the driver answers, and a link that stayed as listed is not.
// Where the list showed no link, the first reading is no news.
struct NicFirstReading : testing::TestWithParam<bool> {};

TEST_P(NicFirstReading, IsJudgedAgainstTheNicList)
{
    const bool listed = GetParam();
    if (!listed) {
        // The ports' lines, cut short after their PCI addresses.
        const std::string file = host::listing("localcli network nic list");
        // The rows themselves stay, so the agent still finds five ports, but they end before the
        // link column.
        host::write(file, "Name    PCI Device\n------  ------------\nvmnic0  0000:02:00.0\n"
                          "vmnic1  0000:02:00.1\nvmnic2  0000:12:00.0\nvmnic3  0000:12:00.1\n"
                          "vmnic4  0000:37:00.0\n");
    }
    // vmnic4 is left out and answers throughout.
    const std::vector<std::string> failing{"nic/vmnic0", "nic/vmnic1", "nic/vmnic2", "nic/vmnic3"};
    for (const std::string& port : failing)
        host::set(port, "failing_calls", -1);
    host::start();
    EXPECT_EQ(mp::events_after(two_checks).names(), "");

    // Changed while the drivers fail, so the agent cannot see it yet. vmnic0 and vmnic2 stay as
    // listed and must remain silent in both cases.
    host::set("nic/vmnic1", "link", "down");
    host::set("nic/vmnic3", "link", "up");
    EXPECT_EQ(mp::events_after(two_checks).names(), "");
    for (const std::string& port : failing)
        host::set(port, "failing_calls", 0);
    // The list showed vmnic1 up and vmnic3 down, so their first readings differ from it and are
    // reported. Without listed links the same readings become the starting point.
    EXPECT_EQ(mp::events_after(two_checks).names(), listed ? record + ", 18012, 18011" : "");
    EXPECT_EQ(column(interfaces, 8), "int 1, int 2, int 1, int 1, int 1");
    // The statuses served are equal in both cases, but vmnic1 counts as a lost link only where it
    // is known to have been up. Otherwise it is like a port that had no link at the start, and the
    // condition stays 2.
    expect_module_condition(listed ? 4 : 2);

    // From then on, as for any link.
    host::set("nic/vmnic1", "link", "up");
    host::set("nic/vmnic3", "link", "down");
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18011, 18012");
}

// The names replace the numbers 0 and 1 in the test output. GoogleTest wants them unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(, NicFirstReading, testing::Bool(), [](const auto& test) {
    return test.param ? "AsListed" : "WhereTheListShowsNoLink";
});

TEST(Nic, ANicListThatFailsAtTheStartIsReadAgain)
{
    const std::string file = host::listing("localcli network nic list");
    // Read before the file is emptied, to be put back later.
    const std::string list = host::read(file);
    host::write(file, "");
    host::start();
    EXPECT_EQ(snmp::get(if_number), "int 0");
    // Having no ports is not a failure of the module.
    expect_module_condition(2);

    host::write(file, list);
    host::advance(5min);
    // The ports have appeared after the start, and their first readings are no news.
    EXPECT_EQ(mp::events_after(two_checks).names(), "");
    host::set("nic/vmnic2", "link", "down");
    EXPECT_EQ(mp::events_after(two_checks).names(), record + ", 18012");

    // Once the ports are known, an empty list no longer removes them: the count stays 5 and no
    // link is reported as lost.
    host::write(file, "");
    renew_listings();
    EXPECT_EQ(snmp::get(if_number), "int 5");
    EXPECT_EQ(mp::events_after(two_checks).names(), "");
}

} // namespace
