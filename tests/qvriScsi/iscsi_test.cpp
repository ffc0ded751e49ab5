#include "common/util/host.h"
#include "common/util/text.h"
#include "qvriScsi/data_access/listings.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

namespace {

using testing::ContainerEq;
using testing::ElementsAre;

const std::string instances = snmp::enterprise("169.2.2.1.1");
const std::string portals = snmp::enterprise("169.2.3.1.1");
const std::string sessions = snmp::enterprise("169.2.11.1.1");
const std::string connections = snmp::enterprise("169.2.12.1.1");
const std::string condition = snmp::enterprise("169.1.3.0");

constexpr const char* list_adapters = "localcli iscsi adapter list";
constexpr const char* list_portals = "localcli iscsi adapter target portal list";
constexpr const char* list_sessions = "localcli iscsi session list";
constexpr const char* list_connections = "localcli iscsi session connection list";

std::string indexes(const std::string& entry)
{
    std::string all;
    for (const snmp::Varbind& cell : snmp::below(entry + ".1"))
        all += (all.empty() ? "" : " ") + cell.oid;
    return all;
}

// Makes a command print some of its three blocks, in the given order.
void show_blocks(const char* command, std::initializer_list<int> wanted)
{
    const std::string file = host::listing(command);
    const std::string all = host::read("/source/sim/host/listings" + file.substr(file.rfind('/')));
    std::string listing;
    for (const int block : wanted) {
        std::string_view rest = all;
        for (int i = 0; i < block; ++i)
            rest = text::after(rest, "\n\n");
        listing += std::string(text::before(rest, "\n\n")) + "\n\n";
    }
    host::write(file, listing);
}

// The first request may only consume a set that was made before the change.
mp::Events poll()
{
    for (int round = 0; round < 2; ++round) {
        host::advance(140s);
        snmp::get_next(connections);
    }
    return mp::take_events();
}

TEST(Iscsi, ServesEveryColumn)
{
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::below(snmp::enterprise("169.1")),
                ContainerEq(snmp::Varbinds{{"1.0", "int 1"}, {"2.0", "int 2"}, {"3.0", "int 2"}}));
    EXPECT_EQ(indexes(instances), "1 2");
    EXPECT_EQ(indexes(portals), "1.1 1.2 2.3");
    EXPECT_EQ(indexes(sessions), "1.1.1 1.1.2 2.1.3");
    // The first two sessions have the same ISID.
    EXPECT_EQ(indexes(connections), "1.1.1.1 1.1.2.2 2.1.3.3");

    // clang-format off
    EXPECT_THAT(snmp::row(instances, "2"), ContainerEq(snmp::Row{
        {1, "gauge 2"}, {2, "'Fennock iSCSI Offload Adapter'"}, {3, "int 0"}, {4, "int 0"},
        {5, "'Fennock Optical'"}, {6, "''"}, {7, "gauge 0"}, {8, "gauge 0"}, {9, "gauge 0"},
        {10, "counter 0"}, {11, "oid 0.0"}, {12, "''"}}));
    EXPECT_THAT(snmp::row(portals, "2.3"), ContainerEq(snmp::Row{
        {1, "gauge 2"}, {2, "gauge 3"}, {3, "int 1"}, {4, "''"}, {5, "int 2"},
        {6, "'2001:db8::101'"}, {7, "int 6"}, {8, "int 0"}, {9, "int 0"}, {10, "int 0"},
        {11, "int 3"}, {12, "int 3"}, {13, "int 2"}}));
    EXPECT_THAT(snmp::row(sessions, "2.1.3"), ContainerEq(snmp::Row{
        {1, "gauge 2"}, {2, "gauge 1"}, {3, "gauge 3"}, {4, "int 0"}, {5, "'vmhba65'"},
        {6, "'iqn.2019-04.example.array:alpha'"}, {7, "int 13"}, {8, "'00023d000002'"}, {9, "''"},
        {10, "''"}, {11, "int 2"}, {12, "int 1"}, {13, "int 0"}, {14, "int 4"}, {15, "int 0"},
        {16, "int 262144"}, {17, "gauge 0"}, {18, "oid 0.0"}, {19, "int 2"}, {20, "int 1"},
        {21, "int 2"}}));
    EXPECT_THAT(snmp::row(connections, "1.1.2.2"), ContainerEq(snmp::Row{
        {1, "gauge 1"}, {2, "gauge 1"}, {3, "gauge 2"}, {4, "gauge 2"}, {5, "int 1"}, {6, "int 2"},
        {7, "int 1"}, {8, "'192.0.2.21'"}, {9, "int 6"}, {10, "gauge 0"}, {11, "int 1"},
        {12, "'192.0.2.102'"}, {13, "gauge 0"}, {14, "int 131072"}, {15, "int 65536"},
        {16, "int 4"}, {17, "int 1"}, {18, "int 2"}, {19, "int 1"}, {20, "int 0"}}));
    // clang-format on
}

TEST(Iscsi, NotifiesOfLostAndRegainedConnections)
{
    const auto notification = [](const char* flags, const char* adapter) {
        return snmp::Varbinds{{"1.3.6.1.2.1.1.5.0", "'" + node_name() + "'"},
                              {snmp::enterprise("11.2.11.1.0"), flags},
                              {instances + ".2", adapter}};
    };
    host::start();

    show_blocks(list_connections, {2});
    mp::Events events = poll();
    EXPECT_EQ(events.names(), "change QVRISCSI, 169002");
    EXPECT_EQ(events.varbinds(169002), notification("int 16", "'iSCSI Software Adapter'"));
    EXPECT_EQ(indexes(connections), "2.1.3.3");
    EXPECT_EQ(snmp::get(condition), "int 4");

    // The last one goes, and its session.
    show_blocks(list_connections, {});
    show_blocks(list_sessions, {});
    EXPECT_EQ(poll().names(), "change QVRISCSI, 169002");
    EXPECT_EQ(indexes(connections), "");
    EXPECT_EQ(indexes(sessions), "");

    show_blocks(list_connections, {2});
    events = poll();
    EXPECT_EQ(events.names(), "change QVRISCSI, 169001");
    EXPECT_EQ(events.varbinds(169001), notification("int 4", "'Fennock iSCSI Offload Adapter'"));
    EXPECT_EQ(indexes(connections), "2.1.0.1");
    EXPECT_EQ(snmp::get(condition), "int 2");

    host::edit(host::listing(list_connections), "CID: 1", "CID: 2");
    EXPECT_EQ(poll().names(), "change QVRISCSI, 169002, 169001");
    EXPECT_EQ(snmp::get(condition), "int 2");
}

TEST(Iscsi, RowsKeepTheirIndexesAndNewOnesFindAFreeOne)
{
    show_blocks(list_sessions, {1});
    show_blocks(list_connections, {1});
    host::start();

    show_blocks(list_sessions, {0, 1});
    show_blocks(list_connections, {0, 1});
    host::write(host::listing(list_portals), "Adapter\n---\nvmhba64 iqn.x 192.0.2.7 3260 1\n");
    EXPECT_EQ(poll().names(), "change QVRISCSI, 169001");
    EXPECT_THAT(snmp::below(sessions + ".7"),
                ContainerEq(snmp::Varbinds{{"1.1.1", "int 12"}, {"1.1.2", "int 11"}}));
    EXPECT_THAT(snmp::below(connections + ".4"),
                ContainerEq(snmp::Varbinds{{"1.1.1.1", "gauge 1"}, {"1.1.1.2", "gauge 2"}}));
    EXPECT_THAT(snmp::below(portals + ".6"),
                ContainerEq(snmp::Varbinds{
                    {"1.1", "'192.0.2.7'"}, {"1.2", "'192.0.2.102'"}, {"2.3", "'2001:db8::101'"}}));
}

TEST(Iscsi, FailingCommandsChangeNothing)
{
    host::start();
    host::script(list_connections, "exit 1");
    EXPECT_EQ(poll().names(), "");
    // Without its adapters the set is no news, though the other commands said that none is left.
    host::script(list_adapters, "exit 1");
    for (const char* command : {list_portals, list_sessions, list_connections})
        host::script(command, "true");
    EXPECT_EQ(poll().names(), "");
    EXPECT_EQ(indexes(sessions), "1.1.1 1.1.2 2.1.3");
    EXPECT_EQ(indexes(connections), "1.1.1.1 1.1.2.2 2.1.3.3");
    EXPECT_EQ(snmp::get(condition), "int 2");
}

TEST(Iscsi, HostWithoutAdaptersHasOnlyTheScalars)
{
    host::write(host::listing(list_adapters), "");
    host::start();
    EXPECT_EQ(snmp::walk(snmp::enterprise("169")).size(), 3U);
}

struct FailingAtStart {
    const char* name;
    const char* command;
    int runs; // from the start-up pass on
    const char* printed = "";
    int status = 1;
    // Each failure costs the module a refresh.
    int polls = 1;
};

void PrintTo(const FailingAtStart& listing, std::ostream* out)
{
    *out << listing.name;
}

const FailingAtStart failing_at_start[] = {
    // An adapter count from a run that failed would turn the module off for good.
    {"Adapters", list_adapters, 1},
    {"AdaptersThrice", list_adapters, 3, "", 1, 2},
    {"AdaptersPrintNoise", list_adapters, 1, "Connection refused\n", 0},
    {"AdapterDetails", "localcli iscsi adapter get -A vmhba65", 1},
    {"Sessions", list_sessions, 1},
    {"Connections", list_connections, 1},
};

class IscsiListingFailingAtStart : public testing::TestWithParam<FailingAtStart> {};

// What a later listing shows was there all along; a change after it is news.
TEST_P(IscsiListingFailingAtStart, IsReadFromTheNextListing)
{
    host::fail_listing(GetParam().command, GetParam().runs, GetParam().printed, GetParam().status);
    EXPECT_EQ(host::start(), "coldStart");

    for (int round = 0; round < GetParam().polls; ++round)
        EXPECT_EQ(poll().names(), "");
    EXPECT_EQ(indexes(instances), "1 2");
    EXPECT_EQ(snmp::get(instances + ".5.2"), "'Fennock Optical'");
    EXPECT_EQ(indexes(connections), "1.1.1.1 1.1.2.2 2.1.3.3");
    EXPECT_EQ(snmp::get(condition), "int 2");

    show_blocks(list_connections, {2});
    EXPECT_EQ(poll().names(), "change QVRISCSI, 169002");
    EXPECT_EQ(snmp::get(condition), "int 4");
}

INSTANTIATE_TEST_SUITE_P(, IscsiListingFailingAtStart, testing::ValuesIn(failing_at_start),
                         [](const auto& test) { return test.param.name; });

TEST(IscsiListings, AdapterNamesAreComparedWhole)
{
    const auto hbas = getiScsiHbaData("4\nAdapter  Description\n---\nvmhba3   A\nvmhba33  B\n");
    const auto found = getiScsiPortals(
        "4\n\n\nvmhba33 t 10.0.0.1 3260 1\nvmhba333 t ::1 3260 1\nunannounced\n", hbas);
    EXPECT_THAT(found, ElementsAre(testing::Field(&iSCSIPortal::HbaIndex, 2),
                                   testing::Field(&iSCSIPortal::HbaIndex, 0)));

    // Served portals stay, so what does not read as one is none; the others keep their places.
    const auto some = getiScsiPortals(
        "5\n\n\n\x8f\x01 \xff\nvmhba3 t 10.0.0.2 x 1\nvmhba3 t 10.0.0.3 3260 1\n", hbas);
    EXPECT_THAT(some,
                ElementsAre(testing::AllOf(testing::Field(&iSCSIPortal::Index, 3),
                                           testing::Field(&iSCSIPortal::address, "10.0.0.3"))));

    const std::string rest(10, '\n');
    const std::string details =
        "vmhba3:\n\n\n Vendor: Short" + rest + "vmhba33:\n\n\n Vendor: Long" + rest;
    EXPECT_EQ(getiScsiHbaVendor(details, "vmhba3"), "Short");
    EXPECT_EQ(getiScsiHbaVendor(details, "vmhba33"), "Long");
}

TEST(IscsiListings, AnAdapterCountIsThatOfTheListingBehindIt)
{
    const std::string heading = "Adapter  Driver  State  UID  Description\n-------  ------\n";
    const std::pair<std::string, std::optional<std::size_t>> cases[] = {
        {"", std::nullopt},   // the command failed
        {"0\n", 0},           // it listed nothing
        {"2\n" + heading, 0}, // nothing but the titles
        {"3\n" + heading + "vmhba64 iscsi_vmk online iqn A\n", 1},
        {"2\n" + heading + "vmhba64 iscsi_vmk online iqn A\n", std::nullopt}, // cut short
        {"4\n" + heading + "vmhba64 iscsi_vmk online iqn A\n", std::nullopt},
        {"1\nConnection refused\n", std::nullopt}, // not a listing
        {"2\nConnection refused\nagain\n", std::nullopt},
        {"three\n" + heading, std::nullopt},
    };
    for (const auto& [file, count] : cases)
        EXPECT_EQ(getiScsiHbaCount(file), count) << file;
}

TEST(IscsiListings, OnlyAListingThatAgreesWithItsCountIsBelieved)
{
    for (const char* doubtful : {"", "garbage\n", "1\n", "0\nAdapter: a\n", "2\nAdapter: a\n"})
        EXPECT_FALSE(getiScsiConnections(doubtful, {}, {})) << doubtful;

    // The lines that a block lacks are not taken from the next one.
    const auto listed =
        getiScsiConnections("2\nAdapter: a\nAdapter: b\nTarget: t\nISID: 1\nCID: 7\n", {}, {});
    ASSERT_THAT(listed, testing::Optional(testing::SizeIs(2)));
    EXPECT_EQ(listed->front().targetName, "");
    EXPECT_EQ(listed->back().CID, 7U);
    EXPECT_EQ(listed->back().DataDigest, iscsi::Digest::unknown);
}

} // namespace
