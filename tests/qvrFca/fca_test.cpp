/*
 * Starts the agent on a simulated host, stages port states and faults on its Fibre Channel boards,
 * and checks what SNMP then serves and which notifications are sent. What has to hold from the
 * first load is set before host::start(); a later change is followed by a wait of next_check, so
 * that the main loop has looked at the ports again before anything is compared. The
 * FibreChannelRules tests at the end call the decoding functions directly and start no host.
 */
#include "common/util/host.h"
#include "qvrFca/data_access/adapters.h"
#include "qvrFca/port_status.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

namespace {

using testing::ContainerEq;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string ports = snmp::enterprise("16.2.7.1.1");
const std::string condition = snmp::enterprise("16.1.3.0");

// Long enough for the main loop's rotation to reach a check that is due.
constexpr auto next_check = 240s;

// Gives the values of one column in walk order, without their OIDs. There is one entry per row
// served, so comparing the list with ElementsAre also checks the number of rows and their order.
std::vector<std::string> column(int number)
{
    std::vector<std::string> values;
    for (const snmp::Varbind& cell : snmp::walk(ports + "." + std::to_string(number)))
        values.push_back(cell.value);
    return values;
}

TEST(FibreChannel, ServesEveryColumn)
{
    host::remove("/sys/bus/pci/drivers/lpfc/0000:af:00.0");
    // Row 2 is expected at 0002:86:00.1, although these commands leave only 0002:86:00.0 in sysfs:
    // domain 0002 is that of the entry with the same bus and device, and function 1 is what the
    // board reports.
    host::run("cd /sys/bus/pci/drivers/lpfc && mv 0000:86:00.0 0002:86:00.0 && rm -r 0000:86:00.1");
    host::set("fc/board0", "function", 1);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::below(snmp::enterprise("16.1")),
                ContainerEq(snmp::Varbinds{{"1.0", "int 1"}, {"2.0", "int 34"}, {"3.0", "int 2"}}));
    EXPECT_THAT(column(1), ElementsAre("int 1", "int 2", "int 3"));

    // clang-format off
    EXPECT_THAT(snmp::row(ports, "2"), ContainerEq(snmp::Row{
        {1, "int 2"}, {2, "int 4"}, {3, "int 71"}, {4, "int 2"}, {5, "int 2"},
        {6, "'20007a0400008600'"}, {7, "''"}, {8, "int 2"}, {9, "''"}, {10, "'FO16 A0417'"},
        {11, "'Slot 4'"}, {12, "'10007a0400008601'"}, {13, "'12.4.270.3'"}, {14, "'12.4.262.0'"},
        {15, "'0002:86:00.1'"}}));
    // Not the maker's, not in the SMBIOS firmware table, and now not in sysfs.
    EXPECT_THAT(snmp::row(ports, "3"), ContainerEq(snmp::Row{
        {1, "int 3"}, {2, "int 5"}, {3, "int 18"}, {4, "int 2"}, {5, "int 2"},
        {6, "'20007a040000af00'"}, {7, "''"}, {8, "int 2"}, {9, "''"}, {10, "'FO32B0952'"},
        {11, "'Slot 5'"}, {12, "'10007a040000af00'"}, {13, "'12.6.240.2'"}, {14, "'12.6.221.0'"},
        {15, "'0000:af:00.0'"}}));
    // clang-format on
}

TEST(FibreChannel, NotifiesOfLinksButNotOfPortsThatNeverHadOne)
{
    // Down from before the start, this port is served as 1 in column 4 and sends nothing, whereas
    // port 2, which loses a link it had, is served as 7.
    host::set("fc/board1", "port0_state", 6);
    EXPECT_EQ(host::start(), "coldStart");

    host::set("fc/board0", "port1_state", 6);
    mp::Events events = mp::events_after(next_check);
    EXPECT_EQ(events.names(), "change QVRFCA, 16028");
    EXPECT_THAT(events.varbinds(16028), ContainerEq(snmp::Varbinds{
                                            {"1.3.6.1.2.1.1.5.0", "'" + node_name() + "'"},
                                            {snmp::enterprise("11.2.11.1.0"), "int 12"},
                                            {ports + ".11.2", "'Slot 4'"},
                                            {ports + ".1.2", "int 2"},
                                            {ports + ".4.2", "int 7"},
                                            {ports + ".3.2", "int 71"},
                                            {ports + ".10.2", "'FO16 A0417'"},
                                            {ports + ".6.2", "'20007a0400008600'"},
                                            {ports + ".12.2", "'10007a0400008601'"},
                                        }));
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 7", "int 1"));
    EXPECT_EQ(snmp::get(condition), "int 3");

    host::set("fc/board0", "port1_state", 2);
    host::set("fc/board1", "port0_state", 2);
    events = mp::events_after(next_check);
    // The third port reports its link too, though the lack of one was never announced. Events with
    // the same number are counted from 0, so varbinds(16028, 1) is the second of them.
    ASSERT_EQ(events.names(), "change QVRFCA, 16028, 16028");
    EXPECT_EQ(events.varbinds(16028, 1).at(1).value, "int 8");
    EXPECT_EQ(snmp::get(condition), "int 2");

    // This time only the operating system sees it, and the listing at hand may be older.
    host::edit(host::listing("localcli storage core adapter list"), "link-up", "link-n/a",
               "vmhba5");
    host::advance(next_check);
    EXPECT_EQ(mp::events_after(next_check).names(), "change QVRFCA, 16028");
    // The library still reports state 2 for the third port; link-n/a in the listing turns that
    // into 6, which is served as 7.
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 2", "int 7"));
}

TEST(FibreChannel, FailingQueriesLeaveTheRowsAsTheyWere)
{
    // State 7 decodes to status 3, and that one port is enough to bring the condition to 4. A
    // fault set to -1 lasts until it is set to 0.
    host::set("fc/board1", "port0_state", 7);
    host::set("fc/board1", "fail_pci_ids", -1);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_EQ(snmp::get(condition), "int 4");
    EXPECT_THAT(column(2), ElementsAre("int 4", "int 4", "int 0"));
    // A place that no answer gave is empty, not made of zeros.
    EXPECT_THAT(column(11), ElementsAre("'Slot 4'", "'Slot 4'", "''"));
    EXPECT_THAT(column(15), ElementsAre("'0000:86:00.0'", "'0000:86:00.0'", "''"));

    // The location is asked for until it is known.
    host::set("fc/board1", "fail_pci_ids", 0);
    // Each pass breaks one kind of query on the first board only. Its two rows must keep status 2
    // and slot 4, while the third row, whose location can be read again, has slot 5 from the first
    // pass on.
    for (const char* fault : {"fail_open", "fail_attributes", "fail_port"}) {
        SCOPED_TRACE(fault);
        host::set("fc/board0", fault, -1);
        EXPECT_EQ(mp::events_after(next_check).names(), "");
        EXPECT_THAT(column(2), ElementsAre("int 4", "int 4", "int 5"));
        EXPECT_EQ(snmp::get(ports + ".15.3"), "'0000:af:00.0'");
        EXPECT_THAT(column(4), ElementsAre("int 2", "int 2", "int 3"));
        host::set("fc/board0", fault, 0);
    }
}

struct UnreadAtStart {
    const char* name;
    const char* board;
    const char* fault;
    int failures;
    std::vector<std::string> served_at_start; // qvrFcaHostCntlrWorldWidePortName
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const UnreadAtStart& c, std::ostream* out)
{
    *out << c.name;
}

// Two failures are needed where the port count already uses up the first: fail_open with 1 still
// serves all three names, with 2 it drops both ports of board0. A single fail_port drops only port
// 0, and port 1 stays served.
const UnreadAtStart unread_at_start[] = {
    // The first failure takes the port count; the first load then reads every port.
    {"PortCount",
     "fc/board0",
     "fail_open",
     1,
     {"'10007a0400008600'", "'10007a0400008601'", "'10007a040000af00'"}},
    {"FirstAdapter", "fc/board0", "fail_open", 2, {"'10007a040000af00'"}},
    {"FirstAdapterAttributes", "fc/board0", "fail_attributes", 2, {"'10007a040000af00'"}},
    {"FirstPort", "fc/board0", "fail_port", 1, {"'10007a0400008601'", "'10007a040000af00'"}},
    {"LastAdapter", "fc/board1", "fail_open", 2, {"'10007a0400008600'", "'10007a0400008601'"}},
};

class FibreChannelUnreadAtStart : public testing::TestWithParam<UnreadAtStart> {};

// A port that could not be read as the libraries loaded is not served until it is read, and then
// as it would have been at start: in its own row, with no notification for its first reading.
TEST_P(FibreChannelUnreadAtStart, IsReadAtTheNextLoad)
{
    host::set(GetParam().board, GetParam().fault, GetParam().failures);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(column(12), ContainerEq(GetParam().served_at_start));
    EXPECT_EQ(snmp::get(condition), "int 2");

    EXPECT_EQ(mp::events_after(next_check).names(), "");
    EXPECT_THAT(column(12),
                ElementsAre("'10007a0400008600'", "'10007a0400008601'", "'10007a040000af00'"));
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 2", "int 2"));

    // Each port is followed in its own row.
    host::set("fc/board0", "port1_state", 6);
    // State 6 gives status 7 and state 3 gives status 5. In each event at(3) is the row and at(4)
    // the status, so a port followed under another's row would show here.
    host::set("fc/board1", "port0_state", 3);
    const mp::Events events = mp::events_after(next_check);
    EXPECT_EQ(events.names(), "change QVRFCA, 16028, 16028");
    EXPECT_EQ(events.varbinds(16028).at(3).value, "int 2");
    EXPECT_EQ(events.varbinds(16028).at(4).value, "int 7");
    EXPECT_EQ(events.varbinds(16028, 1).at(3).value, "int 3");
    EXPECT_EQ(events.varbinds(16028, 1).at(4).value, "int 5");
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 7", "int 5"));
}

INSTANTIATE_TEST_SUITE_P(, FibreChannelUnreadAtStart, testing::ValuesIn(unread_at_start),
                         [](const auto& test) { return test.param.name; });

TEST(FibreChannel, SoftwareFcoePutsTheLoadingOff)
{
    host::write("/vmfs/devices/bnx2fc", "");
    host::start();
    // 100 s is still within the delay; with the 240 s of next_check added, 340 s in all, the
    // libraries must have loaded.
    host::advance(100s);
    EXPECT_THAT(column(1), IsEmpty());
    // The name that the controller library's loading gave it stands until the libraries load.
    EXPECT_EQ(host::pids("yvkd-sas").size(), 1U);
    EXPECT_EQ(mp::events_after(next_check).names(), "");
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 2", "int 2"));
    EXPECT_EQ(host::pids("yvkd").size(), 1U);
}

TEST(FibreChannel, ServesTheAdaptersOfTwoLibraries)
{
    host::write("/opt/torlu64/hba.conf",
                host::read("/opt/torlu64/hba.conf") + "other libotherhba.so\n");
    host::start();
    EXPECT_THAT(column(4), ElementsAre("int 2", "int 2", "int 2", "int 2"));
    // The other vendor's library cannot tell where its adapter is.
    EXPECT_EQ(snmp::get(ports + ".15.4"), "''");
    EXPECT_EQ(snmp::get(ports + ".11.4"), "''");
}

TEST(FibreChannel, HasOnlyTheScalarsWithoutAConfiguration)
{
    host::remove("/opt/torlu64/hba.conf");
    host::start();
    EXPECT_EQ(snmp::walk(snmp::enterprise("16")).size(), 3U);
    EXPECT_EQ(snmp::get(condition), "int 2");
}

TEST(FibreChannelRules, StatusAndConditionOfEachPortState)
{
    // Indexed by port state; each pair is the status and the condition that follows from it. State
    // 6, for example, gives {7, 3}, and states 0, 8 and 9 share {0, 4}.
    const std::pair<int, int> expected[] = {{0, 4}, {1, 1}, {2, 2}, {5, 3}, {5, 3},
                                            {5, 3}, {7, 3}, {3, 4}, {0, 4}, {0, 4}};
    for (std::size_t state = 0; state < std::size(expected); ++state) {
        const FcHostStatus status = decodeFcHostStatus(static_cast<HBA_PORTSTATE>(state));
        EXPECT_EQ(std::pair(int(status), int(updateFcaHostCondition(status))), expected[state])
            << state;
    }
}

TEST(FibreChannelRules, TheListingCorrectsOnlyItsOwnPort)
{
    // The driver's name and the digits after the colon must both match, and the first line that
    // does decides: up before down leaves 2. link-up turns state 0 into 2 but does not overrule 3.
    const struct {
        int reported;
        const char* listing;
        int corrected;
    } cases[] = {
        {2, "a lpfc link-down fc.2:10ab", 6},
        {2, "a lpfc link-up fc.2:10ab\nb lpfc link-down fc.2:10ab", 2},
        {3, "a lpfc link-up fc.2:10ab", 3},
        {0, "a lpfc link-up fc.2:10ab", 2},
        {9, "a lpfc link-n/a fc.2:10ab", 6},
        {2, "a lpfc link-down fc.2:10ac", 2},
        {2, "a other link-down fc.2:10ab", 2},
        {2, "a lpfc link-n/a fc.vmhba9\nb lpfc link-n/a fc.2:\nc lpfc", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(check_OS_FC_link(HBA_PORTSTATE(c.reported), c.listing, "lpfc", "10ab")),
                  c.corrected)
            << c.listing;
}

TEST(FibreChannelRules, ACorrectionStandsUntilThereIsNews)
{
    using enum HBA_PORTSTATE;
    // One object goes through all five calls, since each result depends on the ones before. The
    // second argument is the corrected state, or nullopt when there is none. The correction to
    // link_down therefore outlives the third call, but error is news from the library and ends it,
    // so the last online counts as ok.
    PortHistory port;
    EXPECT_EQ(port.update(online, online), FcHostStatus::ok);
    EXPECT_EQ(port.update(online, link_down), FcHostStatus::not_connected);
    EXPECT_EQ(port.update(online, std::nullopt), FcHostStatus::not_connected);
    EXPECT_EQ(port.update(error, std::nullopt), FcHostStatus::failed);
    EXPECT_EQ(port.update(online, std::nullopt), FcHostStatus::ok);
}

TEST(FibreChannelRules, AttributesLoseTheirPadding)
{
    // Runs of spaces shrink to one, and the tilde, the byte 0xff and the spaces at the end go.
    EXPECT_EQ(cleanString("A   B  C ~\xff "), "A B C");
}

} // namespace
