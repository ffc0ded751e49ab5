/*
 * Feeds canned command output to the driver, service and volume code and compares the resulting
 * files in /tmp, parsed records and health log lines. The driver and service tests first write
 * what a command is to print, filed under its full command line, then run the listing and read its
 * file. BB_LOG_DRIVER turns the driver file into records, so it has to follow BB_GET_DRIVER_DATA.
 */
#include "bb/inventory_records.h"
#include "bb/listings.h"
#include "bb/system_command.h"
#include "bb/volumes.h"
#include "common/util/bytes.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/process.h"
#include "health_log.h"

#include <gtest/gtest.h>

namespace {

const std::string stamp = "2020-02-03 04:05:06.000000000 +0000";

void create_stamped(const std::string& path)
{
    // Writing comes before touch, as it would set the time anew.
    host::write(path, "");
    ASSERT_EQ(host::run("touch -d '" + stamp + "' " + path).status, 0);
}

// What the command prints reaches it through a pipe, and nothing is left in /tmp.
TEST(HealthLogListings, ACommandWritesIntoAPipeOfItsOwn)
{
    const auto output =
        SystemCommand("sh -c 'readlink /proc/self/fd/1; echo printed; echo discarded >&2'");
    ASSERT_TRUE(output);
    text::Lines lines(*output);
    EXPECT_TRUE(lines.line().starts_with("pipe:"));
    EXPECT_EQ(lines.line(), "printed");
    EXPECT_TRUE(lines.line().empty());
    EXPECT_EQ(files::list("/tmp"), Strings{});
}

TEST(HealthLogListings, DriversAreListedSafelyAndLoggedWithTheirBlanks)
{
    catch_stop_signals();
    create_stamped("/tmp/one");
    // The third name is shell syntax that would create /tmp/owned if a shell expanded it; ${IFS}
    // supplies the blank while the name stays one word.
    host::write(host::listing("localcli system module list"),
                "Name\n----\none  true\n\n$(touch${IFS}/tmp/owned)\nbare\n");
    host::write(host::listing("localcli system module get -m one"),
                "  Module File: /tmp/one\n  Version: 100%s\n");
    host::write(host::listing("localcli system module get -m bare"),
                "Module File: ';touch /tmp/owned'\n");

    BB_GET_DRIVER_DATA();
    // The 4 equals the lines below the heading, the blank and the shell-like one included, though
    // two rows follow.
    EXPECT_EQ(host::read("/tmp/yvk-bbDrv.txt"),
              "4\r\none |  /tmp/one | " + stamp + " |  100%s | VMware | \r\n" +
                  "bare |  ';touch /tmp/owned' |  |  | VMware | \r\n");
    EXPECT_EQ(files::list("/tmp"), (Strings{"one", "yvk-bbDrv.txt"}));

    EXPECT_TRUE(BB_LOG_DRIVER());
    const Strings records = HealthLog::take().all("record Driver, ");
    ASSERT_EQ(records.size(), 2u);
    // Fields are cut at the bars with their blanks kept, and the blank after the last bar becomes
    // a string without a label.
    EXPECT_EQ(records[0], R"(Flags=1, Name="one ", File="  /tmp/one ", Version="  100%s ", )"
                          R"(Timestamp=" )" +
                              stamp + R"( ", Vendor=" VMware ", " ")");
    EXPECT_TRUE(records[1].starts_with("Flags=2, "));

    // The first call removed the file; a missing listing counts as success, an empty one as
    // failure.
    EXPECT_TRUE(BB_LOG_DRIVER()) << "the listing is gone";
    host::write("/tmp/yvk-bbDrv.txt", "");
    EXPECT_FALSE(BB_LOG_DRIVER());
    // Numbering runs on across calls, so this row gets Flags=3 after 1 and 2. Its 200 letters are
    // cut to 127, and columns it lacks are logged empty.
    host::write("/tmp/yvk-bbDrv.txt", "1\r\n" + std::string(200, 'n') + "|f\r\n");
    EXPECT_TRUE(BB_LOG_DRIVER());
    EXPECT_EQ(HealthLog::take().lines,
              Strings{R"(record Driver, Flags=3, Name=")" + std::string(127, 'n') +
                      R"(", File="f", Version="", Timestamp="", Vendor="")"});
}

TEST(HealthLogListings, ServicesComeFromTheProcessListingOfTheRelease)
{
    catch_stop_signals();
    create_stamped("/etc/init.d/late");
    create_stamped("/tmp/direct");
    const std::string both = "a late " + stamp + "\r\nb /tmp/direct " + stamp + "\r\n";

    // The release decides both the ps command and the columns: the first two take the name from
    // the third column, which drops the "-" row, while 4.1.ESX uses the fourth as name and
    // command. The bare command "late" gets its time from /etc/init.d.
    for (const auto& [release, command, expected] :
         {std::tuple{"6.7.0", "ps -Ccu", "3\r\n" + both + "c nowhere \r\n"},
          {"5.5.0", "ps -C", "3\r\n" + both + "c nowhere \r\n"},
          {"4.1.ESX", "ps -ea",
           "4\r\nfirst first \r\nlate late " + stamp + "\r\n/tmp/direct /tmp/direct " + stamp +
               "\r\nnowhere nowhere \r\n"}}) {
        host::set("uname", "release", release);
        init_osType();
        host::write(host::listing(command), "WID CID Name Command\n0 0 - first\n1 1 a late -x\n"
                                            "2 2 short\n3 3 b /tmp/direct\n4 4 c nowhere\n");
        BB_GET_SERVICE_DATA();
        EXPECT_EQ(host::read("/tmp/yvk-bbSvc.txt"), expected) << release;
        host::remove(host::listing(command));
    }

    EXPECT_EQ(parse_service_listing("2\r\nyvkd-dc cmd " + stamp + "\r\nyvk cmd \r\n"),
              (InventoryRecords{{"yvkd-dc", "cmd", "N/A", "2020-02-03 04:05:06.000000000",
                                 "Zorvex Lunder Enterprise"},
                                {"yvk", "cmd", "N/A", " ", "VMware"}}));
}

TEST(HealthLogListings, VolumesAreCutOutByTheHeadersColumns)
{
    const auto describe = [](std::string_view listing) {
        Strings found;
        for (const osvoltbl& volume : parse_volumes(listing))
            found.push_back(std::to_string(volume.Index) + "|" + volume.VolumeName + "|" +
                            volume.VolumeIdentifier + "|" + std::to_string(volume.MaxCapacity) +
                            " " + volume.CapacityUnit);
        return found;
    };
    // Columns start where the headings do, so names may hold blanks or be missing. 2147483648 /
    // 1048576 gives 2048 MB, but exactly 1048576 stays in bytes.
    EXPECT_EQ(describe("Mount  Volume Name  UUID  Mounted  Size        Free\n---\n"
                       "/a     my store     u-1   true     2147483648  5\n"
                       "/b                  u-2   true        1048576  5\n"
                       "/c     cut\n"),
              (Strings{"1|my store|u-1|2048 MB", "2||u-2|1048576 Bytes", "3|cut||0 Bytes"}));
    // With no UUID heading, the identifier takes all the text before the Mounted column.
    EXPECT_EQ(describe("Mount  Volume  Mounted\n---\n/a     name    true\n"),
              Strings{"1||/a     name|0 Bytes"});

    // 37% becomes the byte 0x25, followed by the last part of the path. A row without a path still
    // yields a record, all 65 bytes zero.
    const auto usage = parse_volume_usage("heading\nvfat 1 2 3 37% /v/u-1 \nvfat 1 2 3 37 none\n");
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(bytes::text(bytes::of(usage[0])), "\x25u-1");
    EXPECT_EQ(bytes::copy(bytes::of(usage[1])), Bytes(65));
}

} // namespace
