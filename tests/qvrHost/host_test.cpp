/*
 * Checks the parsers for the host's file system, process and bundle listings on short texts, then
 * the tables, scalars and notifications that the started agent makes of such sources. With a
 * started host, the output of a command is a file named by host::listing. Changing that file has
 * no effect until the collector has run again, so host::advance stands between the edit and the
 * read. What has to be there from the beginning is put in place before host::start().
 */
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrHost/data_access/bundles.h"
#include "qvrHost/data_access/file_systems.h"
#include "qvrHost/data_access/processes.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::enterprise;
using snmp::Row;
using snmp::Varbinds;
using testing::ContainerEq;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

const std::string file_systems = enterprise("11.2.4.1.1");
const std::string running = enterprise("11.2.6.1.1");
const std::string versions = enterprise("11.2.7.2.1");
const std::string hr_running = "1.3.6.1.2.1.25.4.2.1";
const std::string hr_installed = "1.3.6.1.2.1.25.6.3.1";

sw_table bundle(const std::string& name, const std::string& vendor, const std::string& tag)
{
    sw_table made;
    made.name = name;
    made.vendor = vendor;
    made.swtag = tag;
    return made;
}

// `names` and the result are lists of words.
std::string selected(const char* names, const char* vendor, const char* tag, const char* modules)
{
    // All bundles of a case share the vendor and the tag. Their order is kept, which matters
    // because some bundles are selected only after another one of their family.
    std::vector<sw_table> bundles;
    for (const std::string_view name : text::words(names))
        bundles.push_back(bundle(std::string(name), vendor, tag));
    std::string listed;
    for (const auto& entry : select_bundles(bundles, modules, files::exists))
        listed += (listed.empty() ? "" : " ") + entry.version_name;
    return listed;
}

TEST(FileSystems, SizesFollowTheReleaseAndAShortLineGivesNoRow)
{
    // The cut line gives no row but still uses up number 1, so vfat is 2. Sizes are in units of
    // 1048576 bytes, rounded down: 1048575 bytes give 0, while 2048 kilobytes give 2. The mount
    // point ends at its first space, so /b c becomes /b.
    const char* listing = "Filesystem\nVMFS-6 1073741824 2097152 1048575 37% /a\ncut 1 2 3 4%\n"
                          "vfat 2048 1024 1024 50% /b c\n";
    EXPECT_THAT(parse_file_systems(listing, DfUnit::bytes),
                ElementsAre(FieldsAre(0, "VMFS-6", "/a", 1024, 2, 0, 37),
                            FieldsAre(2, "vfat", "/b", 0, 0, 0, 50)));
    EXPECT_THAT(parse_file_systems(listing, DfUnit::kilobytes).at(1),
                FieldsAre(2, "vfat", "/b", 2, 1, 1, 0));
}

TEST(Processes, TheCommandStandsUnderItsHeading)
{
    // The command starts in the column of its heading, here 15 counted from 0, not after a certain
    // number of words. Two spaces end its arguments, so "-c run  x" keeps only "-c run". A line
    // whose first word is no number gives no entry, and one that stops before the column gives an
    // empty command.
    EXPECT_THAT(parse_processes("WID CID Name   Command\n"
                                "1   0   kernel idle\n"
                                "2   2   sh     /bin/sh -c run  x\n"
                                "3   2   init   /bin/init  x\n"
                                "4   4   short\n"
                                "x   5   noise  y\n")
                    .value(),
                ElementsAre(FieldsAre(2, 2, "sh", "/bin/sh", "-c run"),
                            FieldsAre(3, 2, "init", "/bin/init", ""),
                            FieldsAre(4, 4, "short", "", "")));
    EXPECT_FALSE(parse_processes("ps: not found\n1 1 sh\n"));
    // Without the heading's column the command line is the whole line.
    EXPECT_THAT(parse_processes("WID CID Name\n7 7 sh -c x\n").value(),
                ElementsAre(FieldsAre(7, 7, "sh", "7", "7 sh -c x")));
}

TEST(Bundles, AreSelectedByVendorModuleAndFamily)
{
    // Vendor VMware or VMW, in capitals or not, lets through only certain names; "VMware, Inc."
    // does not count as that vendor. In the OEM cases the first word of a module line selects its
    // bundle, with dashes read as underscores and a net- prefix dropped: lsi-mr3 goes with
    // lsi_mr3, net-tg3 with tg3. Further members of a family follow only once the main one has
    // been selected: bnxtroce is listed after bnxtnet but not before it, and likewise qfle3f but
    // not qfle3i around qfle3.
    const struct {
        const char* names;
        const char* vendor;
        const char* tag;
        const char* modules;
        const char* listed;
    } cases[] = {
        {"esx-base nvme nvme-x lsi-mr3 igbn zvarray-plugin", "VMware", "", "",
         "nvme lsi-mr3 igbn zvarray-plugin"},
        {"lpfc ntg3 ahci", "VMW", "driver", "lpfc\nntg3\n", "ntg3"},
        {"esx-base", "VMWARE", "", "", ""},
        {"esx-base", "VMware, Inc.", "", "", "esx-base"},
        {"lpfc qlx", "OEM", "module", "lpfc true\n", "lpfc"},
        {"lsi-mr3 nmlx4-en nmlx4-rdma net-tg3", "OEM", "driver", "lsi_mr3\nnmlx4_en\ntg3\n",
         "lsi-mr3 nmlx4-en net-tg3"},
        {"net-cnic misc-cnic", "OEM", "driver", "cnic_register true\n", "misc-cnic"},
        {"net-cnic misc-cnic", "OEM", "driver", "cnic true\n", "net-cnic"},
        {"bnxtnet bnxtroce", "OEM", "driver", "bnxtnet\n", "bnxtnet bnxtroce"},
        {"bnxtroce bnxtnet", "OEM", "driver", "bnxtnet\n", "bnxtnet"},
        {"qedf qedentv qedil qedrntv", "OEM", "driver", "qedentv\n", "qedentv qedil qedrntv"},
        {"qfle3i qfle3 qfle3f", "OEM", "driver", "qfle3\n", "qfle3 qfle3f"},
        {"net-bnx2 net-bnx2x bnxtnet bnxtroce", "OEM", "driver", "", "net-bnx2"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(selected(test.names, test.vendor, test.tag, test.modules), test.listed)
            << test.names;
}

TEST(Bundles, TheTagOrElseTheLastRuleGivesKindAndLocation)
{
    // Where the tag is empty, the kind and the location can come from different rules: yvk and
    // yvk-extras are both kind 3, but only yvk itself has the directory /opt/yvk.
    const struct {
        const char* name;
        const char* tag;
        const char* tool;
        int kind;
        const char* location;
    } cases[] = {
        {"loaded", "driver", "", 2, "/usr/lib/vmware/vmkmod"},
        {"loaded", "module", "", 2, "/usr/lib/vmware"},
        {"other", "", "", 5, "/opt"},
        {"yvk", "", "", 3, "/opt/yvk"},
        {"yvk-extras", "", "", 3, "/opt"},
        {"zvtools-boot", "", "", 5, "/opt/zvtools/boot"},
        {"zvmox", "", "", 2, "/usr/lib/vmware/vmkmod"},
        {"zvarraycli", "", "/opt/zv/arraycli/arraycli", 5, "/opt/zv/arraycli"},
        {"zvarraycli", "", "", 5, "/opt"},
    };
    for (const auto& test : cases) {
        // The last argument takes the place of files::exists and admits just the tool of the case,
        // so zvarraycli is placed in the tool's directory when the tool is there and in /opt
        // otherwise.
        const auto entries =
            select_bundles(std::vector{bundle(test.name, "ZVX", test.tag)}, "loaded",
                           [&](const std::string& path) { return path == test.tool; });
        EXPECT_EQ(static_cast<int>(entries.at(0).version_type), test.kind) << test.name;
        EXPECT_EQ(entries.at(0).version_loc, test.location) << test.name;
    }
}

TEST(Bundles, WhatADateLacksIsZero)
{
    // The year takes two octets, the high one first: 2019 is 0x07E3. The text has no time of day,
    // so the last four octets are zero.
    EXPECT_THAT(parse_install_date("2019-06-20"), ElementsAre(0x07, 0xE3, 6, 20, 0, 0, 0, 0));
    EXPECT_EQ(parse_install_date(""), mib::DateAndTime{});
}

TEST(HostTables, ServeEveryColumn)
{
    host::start();
    const std::string volume = "'VMFS-6 on /vmfs/volumes/datastore1'";
    EXPECT_THAT(snmp::row(file_systems, "0"), ContainerEq(Row{{1, "int 0"},
                                                              {2, volume},
                                                              {3, "int 571392"},
                                                              {4, "int 211415"},
                                                              {5, "int 37"},
                                                              {6, "int -1"},
                                                              {7, "int -1"},
                                                              {8, "int 2"},
                                                              {9, volume}}));
    // This table is indexed by the world number itself; the one below counts its rows and gives
    // the same number as text in column 14.
    EXPECT_THAT(snmp::row(hr_running, "2097610"),
                ContainerEq(Row{{1, "int 2097610"},
                                {2, "'sh'"},
                                {3, "oid 0.0"},
                                {4, "'/bin/sh'"},
                                {5, "'/sbin/watchdog.sh -s hostd'"},
                                {6, "int 4"},
                                {7, "int 1"}}));
    EXPECT_THAT(snmp::row(running, "2"), ContainerEq(Row{{1, "int 2"},
                                                         {2, "'sh'"},
                                                         {3, "''"},
                                                         {4, "''"},
                                                         {5, "''"},
                                                         {6, "int 1"},
                                                         {7, "int 2"},
                                                         {8, "int 1"},
                                                         {9, "int 1"},
                                                         {10, "int 1"},
                                                         {11, "''"},
                                                         {12, "int 2"},
                                                         {13, "int 1"},
                                                         {14, "'2097610'"},
                                                         {15, "int 1"}}));

    // 2019-07-01 06:05:04 in octets, with the year as 7 * 256 + 227.
    const std::string installed = "hex 07 e3 07 01 06 05 04 00";
    EXPECT_THAT(snmp::row(hr_installed, "2"),
                ContainerEq(Row{
                    {1, "int 2"}, {2, "'lpfc'"}, {3, "oid 0.0"}, {4, "int 3"}, {5, installed}}));
    EXPECT_THAT(snmp::row(versions, "1"),
                ContainerEq(Row{{1, "int 1"},
                                {2, "int 2"},
                                {3, "int 2"},
                                {4, "'lpfc'"},
                                {5, "'Driver for Fennock Fibre Channel adapters.'"},
                                {6, installed},
                                {7, "'/usr/lib/vmware/vmkmod'"},
                                {8, "'12.0.1.0-1OEM.670'"},
                                {9, "'12.0.1.0-1OEM.670'"}}));
    // Sorted by name and numbered from 1. lpfc is row 1 here but row 2 of hr_installed, so a row
    // number from one table means nothing in the other.
    EXPECT_EQ(snmp::below(versions + ".4"), (Varbinds{{"1", "'lpfc'"},
                                                      {"2", "'lsi-mr3'"},
                                                      {"3", "'lumq'"},
                                                      {"4", "'nvme'"},
                                                      {"5", "'yvk'"},
                                                      {"6", "'zvmox'"},
                                                      {"7", "'zvtools'"}}));
}

TEST(HostTables, FollowTheHostAfterTheCollectorsNextRun)
{
    host::start();
    const auto percent_used = [] { return snmp::get(file_systems + ".5.0"); };
    const auto newcomer = [] { return snmp::get(hr_running + ".2.3000000"); };
    EXPECT_EQ(percent_used(), "int 37");
    EXPECT_EQ(newcomer(), "noSuchInstance");

    // Until the collector has run again, within 130 s, the agent goes on serving what it read
    // earlier.
    host::edit(host::listing("df"), "37%", "99%");
    files::append(host::listing("ps -cu"), "3000000  3000000  vmx            /bin/vmx\n");
    host::advance(130s);
    EXPECT_EQ(percent_used(), "int 99");
    EXPECT_EQ(newcomer(), "'vmx'");
}

// A complaint printed in the listing's place is no listing: it is not handed on, and the table
// waits for the next whole one.
TEST(HostTables, AListingThatIsWrongIsNotHandedOnAndTheNextWholeOneIs)
{
    const std::string good = host::read(host::listing("ps -cu"));
    host::write(host::listing("ps -cu"), "out of memory\n");
    host::start();
    EXPECT_EQ(snmp::get(running + ".1.1"), "noSuchInstance");
    // This file marks a listing as ready. Without it the agent does not read the listing, which is
    // why the log has no complaint about its contents either.
    EXPECT_FALSE(files::exists("/tmp/yvkqvrsw.done"));
    EXPECT_THAT(host::syslog(), Not(HasSubstr("Unexpected contents")));
    host::write(host::listing("ps -cu"), good);
    host::advance(130s);
    EXPECT_EQ(snmp::get(running + ".1.1"), "int 1");
}

TEST(HostTables, ALargeHostIsWalkedCompletely)
{
    std::string processes = "WID   CID   Name  Command\n";
    for (int world = 10000; world < 15000; ++world)
        processes += text::format("%d %d vmx   /bin/vmx\n", world, world);
    // 5000 worlds, 10000 to 14999, and below them 1000 bundles that all have the same name. Each
    // bundle must keep a row of its own, and a walk that ends early gives a smaller count.
    host::write(host::listing("ps -cu"), processes);
    host::remove("/var/db/esximg/vibs");
    host::remove("/locker/packages");
    for (int number = 0; number < 1000; ++number)
        host::write(text::format("/var/db/esximg/vibs/%d.xml", number),
                    "<name>lpfc</name>\n<tag>driver</tag>\n");
    host::start();

    // The load takes the module listing with it: were the table loaded again during the walk, no
    // driver would count as loaded and the walk would end early.
    host::write("/tmp/yvk-sysmod.txt", "lpfc\n");
    host::write("/tmp/yvksysmd.done", "");
    EXPECT_EQ(snmp::bulk_walk(versions + ".4", 100).size(), 1000u);
    EXPECT_EQ(snmp::bulk_walk(hr_installed + ".2", 100).size(), 1000u);
    EXPECT_EQ(snmp::bulk_walk(hr_running + ".2", 100).size(), 5000u);
    EXPECT_EQ(snmp::bulk_walk(running + ".14", 100).size(), 5000u);
}

TEST(HostOs, AnIdentityThatCouldNotBeListedAtStartIsListedAgain)
{
    const std::string command = "localcli system version get";
    // Read first, because the script below takes the command's place and the listing has to be put
    // back whole afterwards.
    const std::string version = host::read(host::listing(command));
    const std::string description = enterprise("11.2.2.1.0");
    host::script(command, "echo 'Error: try again' >&2; exit 1");
    host::start();
    EXPECT_EQ(snmp::get(description), "''");

    host::remove(host::listing(command));
    host::write(host::listing(command), version);
    host::advance(30s);
    EXPECT_EQ(snmp::get(description), "'VMware ESXi 6.7.0 Build-100 Update 3'");
    EXPECT_EQ(snmp::get(enterprise("11.2.2.6.0")), "'Server'");
}

TEST(HostOs, ATestIntervalThatCouldNotBeReadAtStartIsReadAgain)
{
    // The four bytes hold the interval with the low one first, 120 s. The -1 below makes the read
    // fail until it is set to 0.
    mp::set_nvram("JVHVM8", {120, 0, 0, 0});
    host::set("mp/nvram-faults", "JVHVM8", -1);
    EXPECT_EQ(host::start(), "coldStart");
    // Three minutes are longer than the interval of 120 s, so a notification would have come by
    // now had the value been known.
    EXPECT_EQ(mp::events_after(3min).names(), "");

    // Asked again about once a minute; then sent at once and from then on at the interval.
    host::set("mp/nvram-faults", "JVHVM8", 0);
    EXPECT_EQ(mp::events_after(65s).names(), "11003");
    // If the first was sent at second t, at most 65, the next is due at t + 120, which is 185 at
    // most and so before 65 + 125 = 190; the one after, at t + 240, falls outside. Hence exactly
    // one.
    EXPECT_EQ(mp::events_after(125s).names(), "11003");
}

TEST(HostMemory, KeepsTheLastSampleUntilTheNext)
{
    host::start();
    host::advance(5s);
    const std::string memory = enterprise("11.2.13");
    EXPECT_EQ(snmp::below(memory), (Varbinds{{"1.0", "int 65536"},
                                             {"2.0", "int 40000"},
                                             {"3.0", "int 9000"},
                                             {"4.0", "int 56200"}}));
    EXPECT_FALSE(files::exists("/tmp/yvk-mem.txt"));

    // A sample with only the first two numbers: the second value changes to 400, while the third
    // keeps 9000 from the sample before. No time has to pass, since the request itself picks up
    // the file.
    host::write("/tmp/yvk-mem.txt", "1000 400\r\n");
    EXPECT_EQ(snmp::get(memory + ".2.0"), "int 400");
    EXPECT_EQ(snmp::get(memory + ".3.0"), "int 9000");
    EXPECT_FALSE(files::exists("/tmp/qvrhomem"));
}

} // namespace
