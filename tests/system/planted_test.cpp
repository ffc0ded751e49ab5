// What any local user can put in /tmp while the programs of root's write there: links at the names
// of their files, FIFOs at the debug log, a lock left behind.

#include "common/util/files.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

using testing::UnorderedElementsAreArray;

namespace {

// Every name under /tmp that yvkd's processes write, mark or lock.
const char* const tmp_names[] = {
    "yvk-distro.txt",   "yvk-fsys.txt",     "yvk-sysmod.txt",     "yvk-swrun.txt",
    "yvk-hrswrun.txt",  "yvk-ent.txt",      "yvk-iscsi1.txt",     "yvk-iscsi3.txt",
    "yvk-iscsiP1.txt",  "yvk-iscsiS1.txt",  "yvk-iscsiC1.txt",    "yvk-sas.txt",
    "yvk-sas2.txt",     "yvk-sata-dev.txt", "yvk-sata-stat.txt",  "yvk-sata-smart.txt",
    "yvk-sataDisk.txt", "yvk-fc.txt",       "yvk-vsw.txt",        "yvk-ip.txt",
    "yvk-ipv4.txt",     "yvk-ipv6.txt",     "yvk-route.txt",      "yvk-nic-list.txt",
    "yvk-usb1.txt",     "yvk-usb3.txt",     "yvk-usbdevname.txt", "yvk-bbUsg.txt",
    "yvk-mem.txt",      "yvk-bbDrv.txt",    "yvk-bbSvc.txt",      "bbFile1.txt",
    "bbFile2.txt",      "yvkusb.done",      "yvkusbd.done",       "yvkbb.done",
    "yvknic.done",      "yvkfc.done",       "yvksas.done",        "yvkiscsi.done",
    "yvkide.done",      "yvkent.done",      "yvksysmd.done",      "yvkfsys.done",
    "yvkqvrsw.done",    "yvkhrsw.done",     "yvkdist.done",       "yvk.done",
    "bbstatic",         "yvk-bbUsageDis",   "qvrhomem",           "kryboot.marker",
};

constexpr const char* victim = "/etc/victim";

std::vector<std::string> names_of_events(const mp::Events& events)
{
    std::vector<std::string> names;
    for (const mp::Event& event : events.all)
        names.push_back(event.name);
    return names;
}

// At each name that is free, a link: to a file of root's outside /tmp, or to one that is not there.
int plant_links()
{
    static int planted = 0;
    for (const char* name : tmp_names) {
        const std::string path = std::string("/tmp/") + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0)
            continue;
        const std::string target =
            planted % 2 == 0 ? victim : text::format("/etc/planted-%d", planted);
        if (::symlink(target.c_str(), path.c_str()) == 0)
            ++planted;
    }
    return planted;
}

TEST(Planted, LinksFifosAndAStaleLockInTmpSteerNothing)
{
    host::write(victim, "kept\n");
    host::write("/tmp/kry.text", ""); // the health log's debug switch
    ::symlink("/etc/planted-boot", "/tmp/kryboot.marker");
    host::start();
    EXPECT_TRUE(host::eventually(
        [] { return text::contains(host::read("mp/health-log"), "record OS Boot"); }));

    // The health log's debug log: a FIFO that nobody reads, then one that somebody does.
    ::unlink("/tmp/kry.debug");
    ASSERT_EQ(::mkfifo("/tmp/kry.debug", 0666), 0);
    // The memory reader's lock, as one that died while it held it left it.
    host::write("/tmp/qvrhomem", "");

    int planted = 0;
    for (int turn = 0; turn < 24; ++turn) {
        planted = plant_links();
        host::advance(10s);
    }
    EXPECT_GT(planted, 20) << "names that were free at some time";
    ::unlink("/tmp/kry.debug");
    ASSERT_EQ(::mkfifo("/tmp/kry.debug", 0666), 0);
    const pid_t reader = host::spawn("sh -c 'while :; do cat /tmp/kry.debug; done'");

    host::take_lines("mp/health-log");
    mp::take_events();
    host::set("nic/vmnic0", "link", "down");
    host::edit(host::listing("localcli storage core path list"), "State: active", "State: dead",
               "t10.ATA_____SSD480V_________________________________WK41B002");
    host::set("disks/bay2", "present", 0);
    host::set("fc/board0", "port1_state", 6);
    host::edit(host::listing("esxtop -c esxtoprc -b -n 1"), "40000", "39000");
    host::edit(host::listing("df -u"), "37%", "38%");
    for (int turn = 0; turn < 30; ++turn) {
        plant_links();
        host::advance(10s);
    }

    // Every change is announced, once.
    EXPECT_THAT(
        names_of_events(mp::take_events()),
        UnorderedElementsAreArray({"change QVRNIC,MIB-II", "18012", "change QVRIDE", "14004",
                                   "change QVRSCSI", "5022", "change QVRFCA", "16028"}));
    EXPECT_EQ(snmp::get(snmp::enterprise("11.2.13.2.0")), "int 39000");
    bool volume_logged = false;
    for (const std::string& line : host::take_lines("mp/health-log"))
        volume_logged = volume_logged || line.starts_with("record OS Logical Disk Usage");
    EXPECT_TRUE(volume_logged);
    host::stop(reader, SIGKILL);

    // Nothing outside /tmp was written or made.
    EXPECT_EQ(host::read(victim), "kept\n");
    EXPECT_EQ(host::run("ls /etc | grep planted").out, "");

    // The files that stay keep their names, contents and modes.
    const std::pair<const char*, const char*> listings[] = {
        {"yvk-vsw.txt", "localcli network vswitch standard list"},
        {"yvk-ip.txt", "localcli network ip interface list"},
        {"yvk-nic-list.txt", "localcli network nic list"},
    };
    for (const auto& [name, command] : listings) {
        const std::string path = std::string("/tmp/") + name;
        EXPECT_EQ(host::run("stat -c %F,%a " + path).out, "regular file,644\n") << name;
        EXPECT_EQ(host::read(path), host::read(host::listing(command))) << name;
    }
    EXPECT_EQ(host::run("stat -c %F,%a /tmp/kryboot.marker").out, "regular empty file,644\n");
}

} // namespace
