#include "common/util/files.h"
#include "qvrScsi/data_access/controller.h"
#include "qvrScsi/data_access/storelib_client.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"
#include "support/status.h"

#include <gmock/gmock.h>

namespace {

using testing::ContainerEq;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

const std::string controllers = snmp::enterprise("5.5.1.1.1");
const std::string drives = snmp::enterprise("5.5.2.1.1");

constexpr const char* controller = "disks/controller";
constexpr const char* list_paths = "localcli storage core path list";

std::string status()
{
    return snmp::module_status(5, 10);
}

// What a few refreshes announce: the change record, then "INDEX: STATUS/FLAGS" for each drive.
std::string announced(std::chrono::minutes within = 8min)
{
    host::advance(within);
    std::string all;
    for (const mp::Event& event : mp::take_events().all) {
        const auto number = [&](int place) { return event.varbinds.at(place).value.substr(4); };
        all += all.empty() ? "" : ", ";
        all += event.name == "5022" ? number(5) + ": " + number(6) + "/" + number(1) : event.name;
    }
    return all;
}

TEST(SasDrive, HasTheSizeOnItsLabel)
{
    const struct {
        std::uint64_t bytes;
        std::uint16_t block_size;
        std::uint32_t mb;
    } cases[] = {
        {4000787030016, 512, 4000000},
        {4000787030016, 4096, 4000000},
        {8001563222016, 512, 8000000},
        {10000831348736, 512, 10000831},
    };
    for (const auto& [bytes, block_size, mb] : cases) {
        MR_PD_INFO info{};
        info.rawSize = bytes / block_size;
        info.userDataBlockSize = block_size;
        PHYDRV drive;
        UpdatePhyDrvData(drive, info, false);
        EXPECT_EQ(drive.driveSize, mb) << bytes;
    }
}

TEST(SasDrive, IsPlacedByItsConnector)
{
    EXPECT_EQ(placement("Port 12I Box 1 Bay 2"), Placement::internal);
    EXPECT_EQ(placement("Port 2E Box 1 Bay 2"), Placement::external);
    for (const char* location : {" Box 1 Bay 2", "Port I", "Port 1 E", "Port"})
        EXPECT_EQ(placement(location), Placement::other) << location;
}

TEST(SasDrive, BearsOnItsControllerByItsRole)
{
    using enum Membership;
    const auto overall = [](std::vector<std::pair<Membership, DriveStatus>> kinds) {
        std::vector<PHYDRV> all(kinds.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            std::tie(all[i].MemberLogDrv, all[i].Status) = kinds[i];
        return overall_condition(all);
    };
    constexpr auto failed = DriveStatus::failed;
    EXPECT_EQ(overall({{member, failed}, {spare, DriveStatus::ok}}), Condition::ok);
    EXPECT_EQ(overall({{member, DriveStatus::worn_out}}), Condition::degraded);
    EXPECT_EQ(overall({{spare, failed}}), Condition::degraded);
    EXPECT_EQ(overall({{non_member, failed}, {spare, failed}}), Condition::failed);
}

TEST(SasListings, NameOnlyTheControllersOwnDrives)
{
    const char* adapters = "vmhba2 lsi_mr3 link-n/a unknown.vmhba2 (0000:18:00.0) RAID\n"
                           "vmhba1 lsi_mr3 link-n/a sas.5000000000000100 (0:18:0.0) RAID\n";
    EXPECT_EQ(find_hba_uid(adapters, {18, 0, 0}, 10), "sas.5000000000000100");
    EXPECT_EQ(find_hba_uid(adapters, {0x18, 0, 0}, 16), "sas.5000000000000100");
    EXPECT_EQ(find_hba_uid(adapters, {18, 0, 0}, 16), std::nullopt);

    const char* paths = "sas.6000000000000100-sas.00aa-naa.1:\n   Maximum IO Size: 1\n"
                        "sas.5000000000000101-sas.00aa-naa.2\n   Maximum IO Size: 1\n";
    EXPECT_EQ(find_os_name(paths, "sas.5000000000000100", "00aa"), "/vmfs/devices/disks/naa.2");
    EXPECT_EQ(find_os_name(paths, "sas.5000000000000100", "00a"), std::nullopt);
    EXPECT_EQ(find_os_name(paths, "", "00aa"), std::nullopt);
}

// The model by itself, one refresh at a time.
class SasModel : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(initStorLib(), 0); }
    void TearDown() override { deinitStoreLib(); }

    std::vector<int> refresh()
    {
        UpdateSasData(hba);
        std::vector<int> statuses;
        for (const PHYDRV& drive : hba.drives)
            statuses.push_back(static_cast<int>(drive.Status));
        return statuses;
    }

    const std::vector<int> all_well{2, 2, 2, 2, 2, 2};
    SASHBA hba;
};

TEST_F(SasModel, BelievesAFailedQueryOnlyTheSecondTime)
{
    const struct {
        const char* file;
        const char* key;
        std::vector<int> statuses;
    } cases[] = {
        {controller, "busy_info", {6, 6, 6, 6, 6, 6}},
        {controller, "busy_drive_list", {6, 6, 6, 6, 6, 6}},
        {controller, "busy_enclosures", all_well},
        {"disks/bay2", "busy", {2, 4, 2, 2, 2, 2}},
    };
    refresh();
    for (const auto& [file, key, statuses] : cases) {
        host::set(file, key, 2);
        EXPECT_EQ(refresh(), all_well) << key;
        EXPECT_EQ(refresh(), statuses) << key;
        EXPECT_EQ(refresh(), all_well) << key;
    }
}

TEST_F(SasModel, KeepsAMissingDriveUntilItWasAnnounced)
{
    host::set("disks/bay1", "block_size", 0);
    host::set("disks/bay2", "model", "-");
    host::set("disks/bay3", "role", "emergency_spare");
    EXPECT_THAT(refresh(), ElementsAre(5, 4, 2, 2, 2, 2));

    for (const char* bay : {"disks/bay1", "disks/bay2", "disks/bay3", "disks/bay6"})
        host::set(bay, "present", 0);
    refresh();
    EXPECT_THAT(refresh(), ElementsAre(9, 8, 6, 2, 2, 6));
    for (PHYDRV& drive : hba.drives)
        drive.OldStatus = drive.Status;
    EXPECT_THAT(refresh(), ElementsAre(9, 8, 6, 2, 2));
}

TEST_F(SasModel, TakesWhatItCanFromAnEnclosureListThatLies)
{
    const struct {
        const char* key;
        long long value;
        std::size_t drives_found;
    } lies[] = {
        {"list_count", 0xFFFFFFFF, 6}, {"list_size", 0xFFFFFFFF, 6}, {"list_size", 0, 0},
        {"list_size", 44, 0},          {"record_size", 0, 0},        {"record_size", 0xFFFFFFFF, 6},
        {"slot_count", 255, 0},        {"slot_count", 2, 2},         {"slot_offset", 255, 0},
        {"connector_index", 200, 6},
    };
    refresh();
    const std::string truth = host::read(controller);
    for (const auto& [key, value, drives_found] : lies) {
        SCOPED_TRACE(std::string(key) + " " + std::to_string(value));
        host::write(controller, truth);
        host::set(controller, key, value);

        SASHBA at_start;
        UpdateSasData(at_start);
        EXPECT_EQ(at_start.drives.size(), drives_found);
        EXPECT_EQ(refresh(), all_well);
    }
}

TEST(Sas, ServesTheControllerAndItsDrivesAndKeepsQuiet)
{
    host::set(controller, "package", "24.21.0-0067.build.4");
    host::set("disks/bay6", "model", "HS4000N-X1");
    host::set("disks/bay6", "reject", "temperature");
    host::set("disks/bay6", "recent_temperature", 44);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::below(snmp::enterprise("5.1")),
                ContainerEq(snmp::Varbinds{{"1.0", "int 1"}, {"2.0", "int 43"}, {"3.0", "int 2"}}));
    EXPECT_EQ(status(), "{1, 2, 1, 43} 2");

    EXPECT_THAT(snmp::row(controllers, "1"), ContainerEq(snmp::Row{{1, "int 1"},
                                                                   {2, "'Slot 3'"},
                                                                   {3, "int 14"},
                                                                   {4, "int 2"},
                                                                   {5, "int 2"},
                                                                   {6, "int 2"},
                                                                   {7, "'DR3X55012'"},
                                                                   {8, "'24.21.0-0067.bui'"},
                                                                   {9, "'6.36.00.2'"},
                                                                   {10, "'0000:5c:00.0'"}}));

    EXPECT_EQ(snmp::walk(drives + ".1").size(), 6);
    const snmp::Row solid_state{{1, "int 1"},
                                {2, "int 4"},
                                {3, "'Port 1I Box 1 Bay 4'"},
                                {4, "'SS0800E'"},
                                {5, "int 2"},
                                {6, "int 2"},
                                {7, "'S204'"},
                                {8, "int 800000"},
                                {9, "counter 0"},
                                {10, "'ZS70004'"},
                                {11, "int 4"},
                                {12, "int 5"},
                                {13, "'/vmfs/devices/disks/naa.5a7a080000000400'"},
                                {14, "int 2"},
                                {15, "int 2"},
                                {16, "int 2"},
                                {17, "'5a7a080000000401'"},
                                {18, "int 3"},
                                {19, "int 2"},
                                {20, "counter 1000"},
                                {21, "gauge 50"},
                                {22, "counter 1000"},
                                {23, "int 1"},
                                {24, "int 0"},
                                {25, "int 0"},
                                {26, "gauge 34"},
                                {27, "gauge 65"},
                                {28, "''"},
                                {29, "''"},
                                {30, "''"},
                                {31, "''"}};
    EXPECT_THAT(snmp::row(drives, "1.4"), ContainerEq(solid_state));
    EXPECT_THAT(snmp::row(drives, "1.1"), IsSupersetOf(snmp::Row{{11, "int 2"},
                                                                 {12, "int 1"},
                                                                 {13, "''"},
                                                                 {18, "int 2"},
                                                                 {19, "int 1"},
                                                                 {20, "counter 4294967295"},
                                                                 {21, "gauge 4294967295"},
                                                                 {22, "counter 4294967295"},
                                                                 {26, "gauge 31"},
                                                                 {27, "gauge 0"}}));
    EXPECT_EQ(snmp::get(drives + ".11.1.3"), "int 3");
    EXPECT_THAT(snmp::row(drives, "1.5"),
                IsSupersetOf(snmp::Row{
                    {16, "int 3"}, {20, "counter 9000"}, {21, "gauge 3"}, {27, "gauge 70"}}));
    EXPECT_THAT(snmp::row(drives, "1.6"),
                IsSupersetOf(
                    snmp::Row{{4, "'HS4000N'"}, {19, "int 1"}, {26, "gauge 44"}, {27, "gauge 0"}}));

    host::write(host::listing(list_paths), "");
    host::set("disks/bay4", "temperature", 255);
    EXPECT_EQ(announced(15min), "");
    EXPECT_THAT(snmp::row(drives, "1.4"), ContainerEq(solid_state));
}

TEST(Sas, AnnouncesAMemberThatIsPulledAndPutBack)
{
    host::start();
    host::set("disks/bay2", "present", 0);
    host::advance(8min);
    const mp::Events pulled = mp::take_events();
    EXPECT_EQ(pulled.names(), "change QVRSCSI, 5022");
    EXPECT_THAT(pulled.varbinds(5022),
                ContainerEq(snmp::Varbinds{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                                           {snmp::enterprise("11.2.11.1.0"), "int 16"},
                                           {controllers + ".2.1", "'Slot 3'"},
                                           {drives + ".3.1.2", "'Port 1I Box 1 Bay 2'"},
                                           {drives + ".1.1.2", "int 1"},
                                           {drives + ".2.1.2", "int 2"},
                                           {drives + ".5.1.2", "int 6"},
                                           {drives + ".16.1.2", "int 2"},
                                           {drives + ".4.1.2", "'HS0600K'"},
                                           {drives + ".7.1.2", "'K301'"},
                                           {drives + ".10.1.2", "'ZS70002'"},
                                           {drives + ".17.1.2", "'5a7a080000000201'"}}));
    EXPECT_EQ(status(), "{1, 4, 1, 43} 4");
    EXPECT_EQ(snmp::get(controllers + ".6.1"), "int 2");

    host::set("disks/bay2", "present", 1);
    host::set("disks/bay3", "present", 0);
    EXPECT_EQ(announced(), "change QVRSCSI, 2: 2/8, 3: 6/16");
    EXPECT_EQ(snmp::get(controllers + ".6.1"), "int 3");

    host::set("disks/bay3", "present", 1);
    EXPECT_EQ(announced(), "change QVRSCSI, 3: 2/8");
    EXPECT_EQ(status(), "{1, 2, 1, 43} 2");
}

// A fresh start on the same hardware shows one row for each drive, under the index of its place.
TEST(Sas, GivesADriveThatComesBackItsOldRow)
{
    host::start();
    for (int round = 0; round < 2; ++round) {
        host::set("disks/bay6", "present", 0);
        EXPECT_EQ(announced(), "change QVRSCSI, 6: 6/16");
        EXPECT_EQ(status(), "{1, 2, 1, 43} 2");
        host::set("disks/bay6", "present", 1);
        EXPECT_EQ(announced(), "change QVRSCSI, 6: 2/8");
    }
    EXPECT_THAT(snmp::below(drives + ".5"), ContainerEq(snmp::Varbinds{{"1.1", "int 2"},
                                                                       {"1.2", "int 2"},
                                                                       {"1.3", "int 2"},
                                                                       {"1.4", "int 2"},
                                                                       {"1.5", "int 2"},
                                                                       {"1.6", "int 2"}}));
    EXPECT_EQ(snmp::get(drives + ".13.1.6"), "'/vmfs/devices/disks/naa.5a7a080000000600'");

    // Another drive in a place that was empty at the start takes an index of its own, and the
    // record of a missing member does not keep it from being named.
    host::set("disks/bay1", "present", 0);
    host::set("disks/bay7", "present", 1);
    EXPECT_EQ(announced(), "change QVRSCSI, 1: 6/16, 7: 2/8");
    EXPECT_EQ(snmp::get(drives + ".3.1.7"), "'Port 1I Box 1 Bay 7'");
    host::set("disks/bay1", "present", 1);
    EXPECT_EQ(announced(), "change QVRSCSI, 1: 2/8");
    EXPECT_EQ(snmp::walk(drives + ".1").size(), 7);
}

// A drive that its controller does not answer for is offline. What no answer gave stays as it was:
// the place and size of one that was never read are empty, not the zeros of an empty reply.
TEST(Sas, TellsOfADriveThatGoesUnansweredOnlyWhatItWasTold)
{
    host::set("disks/bay6", "busy", -1);
    host::start();
    const mp::Events events = mp::events_after(8min);
    ASSERT_EQ(events.names(), "change QVRSCSI, 5022");
    const snmp::Varbinds unread = events.varbinds(5022);
    EXPECT_EQ(unread.at(3).value, "''");
    EXPECT_EQ(unread.at(6).value, "int 4");
    EXPECT_EQ(unread.at(8).value, "''");
    EXPECT_EQ(unread.at(11).value, "'5a7a080000000601'");
    EXPECT_THAT(snmp::row(drives, "1.6"),
                IsSupersetOf(snmp::Row{{3, "''"}, {4, "''"}, {8, "int 0"}, {14, "int 1"}}));
    host::set("disks/bay6", "busy", 0);
    EXPECT_EQ(announced(), "change QVRSCSI, 6: 2/8");
    EXPECT_EQ(snmp::get(drives + ".8.1.6"), "int 4000000");

    host::set("disks/bay6", "busy", -1);
    EXPECT_EQ(announced(), "change QVRSCSI, 6: 4/16");
    EXPECT_THAT(snmp::row(drives, "1.6"), IsSupersetOf(snmp::Row{{3, "'Port 1I Box 1 Bay 6'"},
                                                                 {4, "'HS4000N'"},
                                                                 {5, "int 4"},
                                                                 {8, "int 4000000"},
                                                                 {10, "'ZS70006'"}}));
    host::set("disks/bay6", "present", 0);
    EXPECT_EQ(announced(), "change QVRSCSI, 6: 8/16");
}

// The PCI query gives only where the controller sits: while it fails, the rest is served, and a
// change of a drive is announced.
TEST(Sas, ServesAndAnnouncesWhileThePciQueryFails)
{
    host::set(controller, "busy_pci", -1);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::row(controllers, "1"), ContainerEq(snmp::Row{{1, "int 1"},
                                                                   {2, "''"},
                                                                   {3, "int 14"},
                                                                   {4, "int 2"},
                                                                   {5, "int 2"},
                                                                   {6, "int 2"},
                                                                   {7, "'DR3X55012'"},
                                                                   {8, "'24.21.0-0067'"},
                                                                   {9, "'6.36.00.2'"},
                                                                   {10, "''"}}));
    EXPECT_EQ(snmp::walk(drives + ".1").size(), 6);
    EXPECT_EQ(status(), "{1, 2, 1, 43} 2");

    host::set("disks/bay2", "present", 0);
    mp::Events events = mp::events_after(4min);
    ASSERT_EQ(events.names(), "change QVRSCSI, 5022");
    EXPECT_EQ(events.varbinds(5022).at(2), (snmp::Varbind{controllers + ".2.1", "''"}));

    host::set(controller, "busy_pci", 0);
    host::set("disks/bay2", "present", 1);
    events = mp::events_after(4min);
    ASSERT_EQ(events.names(), "change QVRSCSI, 5022");
    EXPECT_EQ(events.varbinds(5022).at(2), (snmp::Varbind{controllers + ".2.1", "'Slot 3'"}));
    EXPECT_EQ(snmp::get(controllers + ".10.1"), "'0000:5c:00.0'");
}

TEST(Sas, AnnouncesWearThatItHasReadAndNoOther)
{
    host::start();
    host::set("disks/bay4", "reject", "wear");
    host::set("disks/bay5", "wear", 100);
    EXPECT_EQ(announced(), "change QVRSCSI, 5: 10/12");
    EXPECT_EQ(status(), "{1, 3, 1, 43} 3");
    EXPECT_THAT(
        snmp::row(drives, "1.4"),
        IsSupersetOf(snmp::Row{
            {5, "int 2"}, {19, "int 1"}, {21, "gauge 4294967295"}, {22, "counter 4294967295"}}));
    EXPECT_THAT(snmp::row(drives, "1.5"),
                IsSupersetOf(snmp::Row{{6, "int 3"}, {19, "int 6"}, {22, "counter 0"}}));

    host::set("disks/bay5", "reject", "wear");
    EXPECT_EQ(announced(), "");
    EXPECT_EQ(snmp::get(drives + ".21.1.5"), "gauge 255");

    host::set("disks/bay5", "serial", "ZS7NEW");
    host::set("disks/bay4", "reject", "");
    host::set("disks/bay4", "wear", 255);
    EXPECT_EQ(announced(), "change QVRSCSI, 4: 10/12, 5: 2/8");

    host::set("disks/bay4", "present", 0);
    EXPECT_EQ(announced(), "change QVRSCSI, 4: 11/16");
}

TEST(Sas, AnnouncesADriveThatHasFailedBeforeTheStart)
{
    host::set("disks/bay4", "block_size", 0);
    host::set("disks/bay4", "wear", 100);
    EXPECT_EQ(host::start(), "change QVRSCSI, 5022, coldStart");
    EXPECT_EQ(status(), "{1, 4, 1, 43} 4");
    EXPECT_EQ(snmp::get(drives + ".5.1.4"), "int 5");
    EXPECT_EQ(snmp::get(controllers + ".6.1"), "int 4");
}

struct FaultAtStart {
    const char* name;
    const char* file;
    const char* key;
};

void PrintTo(const FaultAtStart& fault, std::ostream* out)
{
    *out << fault.name;
}

const FaultAtStart faults_at_start[] = {
    {"ControllerInformation", controller, "busy_info"},
    {"PciInformation", controller, "busy_pci"},
    {"Enclosures", controller, "busy_enclosures"},
    {"DriveList", controller, "busy_drive_list"},
    {"DriveInformation", "disks/bay2", "busy"},
};

class SasFaultAtStart : public testing::TestWithParam<FaultAtStart> {};

// A query that fails once as the module starts reads nothing: what it would have read is neither
// served made up nor announced as a change when it is read.
TEST_P(SasFaultAtStart, IsNoReading)
{
    host::set(GetParam().file, GetParam().key, 1);
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::walk(controllers + ".3"),
                Each(snmp::Varbind{controllers + ".3.1", "int 14"}));
    // Until the controller has told where it is, it is served without a place.
    EXPECT_THAT(snmp::walk(controllers + ".10"),
                Each(testing::AnyOf(snmp::Varbind{controllers + ".10.1", "'0000:5c:00.0'"},
                                    snmp::Varbind{controllers + ".10.1", "''"})));
    for (const snmp::Varbind& drive : snmp::walk(drives + ".5"))
        EXPECT_EQ(drive.value, "int 2") << drive.oid;

    EXPECT_EQ(announced(), "");
    EXPECT_THAT(snmp::row(controllers, "1"), ContainerEq(snmp::Row{{1, "int 1"},
                                                                   {2, "'Slot 3'"},
                                                                   {3, "int 14"},
                                                                   {4, "int 2"},
                                                                   {5, "int 2"},
                                                                   {6, "int 2"},
                                                                   {7, "'DR3X55012'"},
                                                                   {8, "'24.21.0-0067'"},
                                                                   {9, "'6.36.00.2'"},
                                                                   {10, "'0000:5c:00.0'"}}));
    EXPECT_THAT(snmp::below(drives + ".5"), ContainerEq(snmp::Varbinds{{"1.1", "int 2"},
                                                                       {"1.2", "int 2"},
                                                                       {"1.3", "int 2"},
                                                                       {"1.4", "int 2"},
                                                                       {"1.5", "int 2"},
                                                                       {"1.6", "int 2"}}));
    EXPECT_EQ(snmp::get(drives + ".3.1.2"), "'Port 1I Box 1 Bay 2'");
    EXPECT_EQ(status(), "{1, 2, 1, 43} 2");

    host::set("disks/bay6", "present", 0);
    EXPECT_EQ(announced(), "change QVRSCSI, 6: 6/16");
}

INSTANTIATE_TEST_SUITE_P(, SasFaultAtStart, testing::ValuesIn(faults_at_start),
                         [](const auto& test) { return test.param.name; });

TEST(Sas, GoesOnWithoutTheLibrary)
{
    host::remove("/opt/yvk/libstorelib.so");
    EXPECT_EQ(initStorLib(), 0x8002);
    EXPECT_EQ(host::read("/proc/self/comm"), "yvkd-sas\n");
    deinitStoreLib();

    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_EQ(announced(), "");
    EXPECT_THAT(snmp::walk(snmp::enterprise("5.5")), IsEmpty());
    EXPECT_EQ(status(), "{1, 2, 1, 43} 2");
}

TEST(Sas, UsesAnEarlierPathListingOnEsxi60WithoutAnUpdate)
{
    const std::string version = host::listing("localcli system version get");
    host::edit(version, "6.7.0", "6.0.0");
    host::edit(version, "Update: 3", "Update: 0");
    host::write("/tmp/yvk-sas.txt", host::read(host::listing(list_paths)));
    host::write(host::listing(list_paths), "");
    host::start();
    host::take_commands();

    host::set("disks/bay4", "wear", 100);
    EXPECT_EQ(announced(), "change QVRSCSI, 4: 10/12");
    EXPECT_THAT(host::take_commands(), Each(testing::Ne(list_paths)));
    EXPECT_FALSE(files::exists("/tmp/yvksas.done"));
}

} // namespace
