/*
 * Checks the parsers for the disk and path listings and their record format, then the controller
 * and disk tables, module status and 14004 notifications of a started agent. Two sources meet in a
 * disk's row: the listings printed by localcli, changed here through set_path or host::edit, and
 * the disk itself, changed through host::set. A change is given two_listings to show. A
 * notification follows a change in a path's state, but not a first reading, nor a listing that is
 * empty or cut short.
 */
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrIde/data_access/listings.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"
#include "support/status.h"

#include <gmock/gmock.h>

namespace {

using testing::ContainerEq;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

const std::string controllers = snmp::enterprise("14.2.3.1.1");
// Rows have two indexes, controller and disk, so disks + ".6.1.2" is column 6 of disk 2 on
// controller 1.
const std::string disks = snmp::enterprise("14.2.4.1.1");

const std::string hdd = "t10.ATA_____HD1000M_________________________________WK41A001";
const std::string ssd = "t10.ATA_____SSD480V_________________________________WK41B002";

constexpr const char* list_devices = "localcli storage core device list";
constexpr const char* list_paths = "localcli storage core path list";

// In the text this gives, the second number in braces and the last one both go from 2 to 4 when a
// disk's path is dead; the others stay as they are in these tests.
std::string status()
{
    return snmp::module_status(14, 12);
}

// Long enough for a listing to be made and read, and then another.
constexpr auto two_listings = 6min;

void set_path(const std::string& disk, const std::string& from, const std::string& to)
{
    host::edit(host::listing(list_paths), "State: " + from, "State: " + to, disk);
}

TEST(IdeRecords, KeepTheirFieldsInPlaceWhateverTheSerialNumber)
{
    SataDisk disk{2, 476940, "/dev/a", "S1", "M", "F", "active", true, 70};
    EXPECT_EQ(format_disk_record(disk),
              "Host 0  Disk 2 Size 476940 \r\ndname /dev/a \r\nS1  M  F  active  1  70\r\n");

    // The serial number stands in a line whose fields are parted by two spaces, and the second
    // example contains such a pair itself, so the fields after it cannot be found by counting from
    // the left. A line break would split the record; each of its two characters becomes a space.
    const std::pair<std::string, std::string> serials[] = {
        {"", ""}, {"WD 12  34", "WD 12  34"}, {"A\r\nB", "A  B"}};
    for (const auto& [written, read] : serials) {
        disk.serialnum = written;
        EXPECT_THAT(
            parse_disk_records(format_disk_record(disk)),
            ElementsAre(FieldsAre(2, 476940, "/dev/a", read, "M", "F", "active", true, 70)));
    }

    // The second record lacks its last line and gives no disk; the first, with all its texts
    // empty, still does.
    const std::string bare = format_disk_record({3, 0, "", "", "", "", "", false, 55});
    EXPECT_THAT(parse_disk_records(bare + "Host 0  Disk 4 Size 1 \r\ndname /dev/b \r\n"),
                ElementsAre(FieldsAre(3, 0, "", "", "", "", "", false, 55)));
}

TEST(IdeListings, GiveEachDiskItsOwnValuesOnce)
{
    // Entry a shows that the model ends at its first space and that Queue Full Sample Size does
    // not overwrite Size. Entry b has no identifier in parentheses and so gets an empty one, but
    // it still takes number 2. Entry c stops before its Is SSD line and is left out.
    const auto listed = parse_ata_disks("a:\n"
                                        "   Display Name: Local ATA Disk (a)\n"
                                        "   Size: 10\n"
                                        "   Model: Fast SSD 1\n"
                                        "   Revision: R1\n"
                                        "   Is SSD: true\n"
                                        "   Queue Full Sample Size: 32\n"
                                        "b:\n"
                                        "   Display Name: LOCAL ATA DISK\n"
                                        "   Is SSD: false\n"
                                        "c:\n"
                                        "   Display Name: Local ATA Disk (c)\n"
                                        "   Size: 3");
    EXPECT_THAT(listed,
                ElementsAre(FieldsAre("a", FieldsAre(1, 10, "", "", "Fast", "R1", "", true, 0)),
                            FieldsAre("", FieldsAre(2, 0, "", "", "", "", "", false, 0))));

    const std::string paths = host::read(host::listing(list_paths));
    for (const char* identifier : {"", "t10.other", "naa.5a7a080000000400"})
        EXPECT_EQ(parse_path_state(paths, identifier), "") << identifier;
    EXPECT_EQ(parse_rated_max_temp("Driver Rated Max Temperature  70     N/A        41\n"), 0);
}

TEST(Ide, ServesTheControllerAndItsDisksAndKeepsQuiet)
{
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::below(snmp::enterprise("14.1")),
                ContainerEq(snmp::Varbinds{{"1.0", "int 1"}, {"2.0", "int 9"}, {"3.0", "int 2"}}));
    EXPECT_EQ(status(), "{1, 2, 1, 9} 2");

    EXPECT_THAT(snmp::row(controllers, "1"),
                ContainerEq(snmp::Row{{1, "int 1"},
                                      {2, "int 2"},
                                      {3, "'A600 Chipset SATA Controller'"},
                                      {4, "''"},
                                      {5, "int 0"},
                                      {6, "int 2"},
                                      {7, "int 2"},
                                      {8, "''"},
                                      {9, "'Slot 0'"},
                                      {10, "'0000:00:17.0'"}}));

    EXPECT_EQ(snmp::walk(disks + ".1").size(), 2);
    const snmp::Row solid_state{
        {1, "int 1"},         {2, "int 2"},         {3, "'SSD480V'"},
        {4, "'4.02.118'"},    {5, "'WK41B002'"},    {6, "int 2"},
        {7, "int 2"},         {8, "int 457862"},    {9, "int 1"},
        {10, "int 1"},        {11, "int 4"},        {12, "int 6"},
        {13, "int 1"},        {14, "int 1"},        {15, "'/vmfs/devices/disks/" + ssd + "'"},
        {16, "int 3"},        {17, "int 3"},        {18, "int 3"},
        {19, "int 2"},        {20, "counter 2000"}, {21, "gauge 20"},
        {22, "counter 8000"}, {23, "gauge 29"},     {24, "gauge 70"},
        {25, "gauge 70"},     {26, "gauge 0"}};
    EXPECT_THAT(snmp::row(disks, "1.2"), ContainerEq(solid_state));
    // For this disk 4294967295, the largest 32-bit value, stands in columns 20 to 22 in place of a
    // reading. The firmware is the disk's own answer, trailing space included; the listing has
    // only M1.0.
    EXPECT_THAT(snmp::row(disks, "1.1"), IsSupersetOf(snmp::Row{{4, "'M1.0a27 '"},
                                                                {18, "int 2"},
                                                                {19, "int 1"},
                                                                {20, "counter 4294967295"},
                                                                {21, "gauge 4294967295"},
                                                                {22, "counter 4294967295"},
                                                                {23, "gauge 33"},
                                                                {24, "gauge 60"}}));

    // The disk refuses some queries but answers the rest: column 20 stays at 2000 while 21, 22 and
    // 23 go to 255, 4294967295 and 0. Its status in column 6 stays 2, so nothing is announced.
    host::set("disks/sata2", "reject", "wear sct");
    EXPECT_EQ(mp::events_after(two_listings).names(), "");
    EXPECT_THAT(snmp::row(disks, "1.2"), IsSupersetOf(snmp::Row{{6, "int 2"},
                                                                {19, "int 1"},
                                                                {20, "counter 2000"},
                                                                {21, "gauge 255"},
                                                                {22, "counter 4294967295"},
                                                                {23, "gauge 0"}}));
}

TEST(Ide, AnnouncesADeadPathOnceAndItsReturn)
{
    host::start();
    set_path(ssd, "active", "dead");
    host::set("disks/sata2", "present", 0);
    const mp::Events death = mp::events_after(two_listings);
    EXPECT_EQ(death.names(), "change QVRIDE, 14004");
    EXPECT_THAT(death.varbinds(14004),
                ContainerEq(snmp::Varbinds{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                                           {snmp::enterprise("11.2.11.1.0"), "int 16"},
                                           {disks + ".1.1.2", "int 1"},
                                           {disks + ".2.1.2", "int 2"},
                                           {disks + ".3.1.2", "'SSD480V'"},
                                           {disks + ".4.1.2", "'4.02.118'"},
                                           {disks + ".5.1.2", "'WK41B002'"},
                                           {disks + ".6.1.2", "int 4"},
                                           {disks + ".11.1.2", "int 4"},
                                           {disks + ".12.1.2", "int 6"}}));
    EXPECT_EQ(status(), "{1, 4, 1, 9} 4");
    EXPECT_EQ(snmp::get(disks + ".7.1.2"), "int 4");
    EXPECT_EQ(mp::events_after(two_listings).names(), "");

    // The disk's "present" is still 0, so the return to 2 comes from the path's state alone.
    // standby gives 1 in column 6 and leaves the module's status at 2.
    set_path(ssd, "dead", "active");
    set_path(hdd, "active", "standby");
    const mp::Events both = mp::events_after(two_listings);
    ASSERT_EQ(both.names(), "change QVRIDE, 14004, 14004");
    EXPECT_EQ(both.varbinds(14004).at(7), (snmp::Varbind{disks + ".6.1.1", "int 1"}));
    EXPECT_EQ(both.varbinds(14004, 1).at(7), (snmp::Varbind{disks + ".6.1.2", "int 2"}));
    EXPECT_EQ(status(), "{1, 2, 1, 9} 2");
}

TEST(Ide, ShowsADiskThatIsDeadAtStartWithoutAnnouncingIt)
{
    set_path(hdd, "active", "dead");
    host::remove("disks/sata1");
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_EQ(status(), "{1, 4, 1, 9} 4");
    // What can still be told comes from the listing: the model and the short form of the firmware.
    // The serial number is empty and the counter is 0, not the 4294967295 of a disk that answers
    // without giving it.
    EXPECT_THAT(snmp::row(disks, "1.1"), IsSupersetOf(snmp::Row{{3, "'HD1000M'"},
                                                                {4, "'M1.0'"},
                                                                {5, "''"},
                                                                {6, "int 4"},
                                                                {19, "int 0"},
                                                                {20, "counter 0"},
                                                                {24, "gauge 0"}}));
}

TEST(Ide, GivesARowToTheDiskThatTakesItsNumber)
{
    host::start();
    // Only the first match changes, so the first disk is no longer taken for an ATA disk and the
    // second one moves up to number 1.
    host::edit(host::listing(list_devices), "Local ATA Disk", "Gone");
    EXPECT_EQ(mp::events_after(two_listings).names(), "");

    // Row 1.2 is still served with its old values and so tells what the disk's new row must hold.
    // Two columns go by the disk's number: column 2 becomes 1, and column 12 goes from 6 to 5.
    snmp::Row expected = snmp::row(disks, "1.2");
    expected[2] = "int 1";
    expected[12] = "int 5";
    EXPECT_EQ(expected[5], "'WK41B002'");
    EXPECT_THAT(snmp::row(disks, "1.1"), ContainerEq(expected));
}

TEST(Ide, AnnouncesNothingWhileAListingFails)
{
    host::start();
    for (const char* command : {list_paths, list_devices}) {
        const std::string listing = host::read(host::listing(command));
        // Both an empty output and one that stops after 700 characters must announce nothing. The
        // whole listing goes back before the other command's turn, so only one fails at a time.
        for (const std::string& output : {std::string(), listing.substr(0, 700)}) {
            host::write(host::listing(command), output);
            EXPECT_EQ(mp::events_after(two_listings).names(), "") << command << ": " << output;
        }
        host::write(host::listing(command), listing);
    }

    set_path(hdd, "active", "dead");
    EXPECT_EQ(mp::events_after(two_listings).names(), "change QVRIDE, 14004");
}

struct FailingAtStart {
    const char* name;
    const char* command;
    // Of what it prints.
    std::function<std::string(const std::string&)> printed;
};

void PrintTo(const FailingAtStart& listing, std::ostream* out)
{
    *out << listing.name;
}

const FailingAtStart failing_at_start[] = {
    {"PathsNone", list_paths, [](const std::string&) { return std::string(); }},
    {"PathsCutShort", list_paths, [](const std::string& paths) { return paths.substr(0, 700); }},
    {"DevicesCutShort", list_devices,
     [](const std::string& devices) {
         // "Local ATA Disk" has 14 characters, so 20 keep 6 more: the opening parenthesis and the
         // first few characters of the identifier, which never gets its end.
         return devices.substr(0, devices.find("Local ATA Disk") + 20);
     }},
};

class IdeListingFailingAtStart : public testing::TestWithParam<FailingAtStart> {};

TEST_P(IdeListingFailingAtStart, IsNoReading)
{
    // The first run prints the damaged text, the next ones the whole listing.
    host::fail_listing(GetParam().command, 1,
                       GetParam().printed(host::read(host::listing(GetParam().command))));
    EXPECT_EQ(host::start(), "coldStart");
    // Nothing, or what it would have been.
    for (const snmp::Varbind& cell : snmp::walk(disks + ".6"))
        EXPECT_EQ(cell.value, "int 2") << cell.oid;

    EXPECT_EQ(mp::events_after(two_listings).names(), "");
    EXPECT_THAT(snmp::below(disks + ".6"),
                ContainerEq(snmp::Varbinds{{"1.1", "int 2"}, {"1.2", "int 2"}}));
    EXPECT_EQ(status(), "{1, 2, 1, 9} 2");

    // Shows that the first whole listing became the state to compare with, though it came late and
    // was not announced.
    set_path(hdd, "active", "dead");
    EXPECT_EQ(mp::events_after(two_listings).names(), "change QVRIDE, 14004");
}

INSTANTIATE_TEST_SUITE_P(, IdeListingFailingAtStart, testing::ValuesIn(failing_at_start),
                         [](const auto& test) { return test.param.name; });

TEST(Ide, PassesTheIdentifierToTheShellAsOneWord)
{
    // Unquoted, the semicolons would end the command and the > would make a file; the single quote
    // would end a word put in single quotes. The identifier must therefore turn up unchanged in
    // the command as it was recorded.
    host::edit(host::listing(list_devices), "(" + hdd + ")", "(x;>hacked;')");
    host::take_commands();
    host::start();
    EXPECT_THAT(host::take_commands(),
                testing::Contains("localcli storage core device smart get -d x;>hacked;'"));
}

TEST(Ide, ServesNoControllerThatSitsInASlot)
{
    // 4294967295 marks a controller that sits in no slot. With 3 in its place neither the
    // controller nor its disks are served, while the module's status still is.
    host::edit(host::listing("localcli hardware pci list"), "Physical Slot: 4294967295",
               "Physical Slot: 3", "0000:00:17.0");
    host::start();
    EXPECT_THAT(snmp::walk(snmp::enterprise("14.2")), IsEmpty());
    EXPECT_EQ(status(), "{1, 2, 1, 9} 2");
}

TEST(Ide, ListsOnlyAtStartOnEsxi60WithoutAnUpdate)
{
    const std::string version = host::listing("localcli system version get");
    host::edit(version, "6.7.0", "6.0.0");
    host::edit(version, "Update: 3", "Update: 0");
    host::start();
    EXPECT_EQ(snmp::walk(disks + ".1").size(), 2);

    // Drops what was recorded during the start, so that the check at the end sees only later
    // commands.
    host::take_commands();
    EXPECT_EQ(mp::events_after(two_listings).names(), "");

    // Listings that someone puts there are used.
    set_path(hdd, "active", "dead");
    host::write("/tmp/yvk-sata-stat.txt", host::read(host::listing(list_paths)));
    host::write("/tmp/yvk-sata-dev.txt", host::read(host::listing(list_devices)));
    EXPECT_EQ(mp::events_after(two_listings).names(), "change QVRIDE, 14004");
    EXPECT_FALSE(files::exists("/opt/yvk/yvk-no-ide.done"));

    // An empty listing ends it: the file goes away and the done file appears, which the usable
    // listings above did not bring about.
    host::write("/tmp/yvk-sata-dev.txt", "");
    EXPECT_EQ(mp::events_after(two_listings).names(), "");
    EXPECT_TRUE(files::exists("/opt/yvk/yvk-no-ide.done"));
    EXPECT_FALSE(files::exists("/tmp/yvk-sata-dev.txt"));
    EXPECT_THAT(host::take_commands(),
                testing::Each(testing::Not(testing::AnyOf(list_devices, list_paths))));
}

} // namespace
