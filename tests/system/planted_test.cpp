// What any local user can put in /tmp while the programs of root's write there: links, hard links
// and folders at the names of their files, FIFOs at the debug log, a lock left behind, more names
// than a shell can take; and the modes of what the programs make, whatever umask they start with.

#include "common/util/files.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/reverse.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <fstream>

using testing::HasSubstr;
using testing::Not;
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

// A cable, a SATA path, a SAS drive and an FC link break; the memory in use and a volume grow.
void break_hardware_and_change_usage()
{
    host::set("nic/vmnic0", "link", "down");
    host::edit(host::listing("localcli storage core path list"), "State: active", "State: dead",
               "t10.ATA_____SSD480V_________________________________WK41B002");
    host::set("disks/bay2", "present", 0);
    host::set("fc/board0", "port1_state", 6);
    host::edit(host::listing("esxtop -c esxtoprc -b -n 1"), "40000", "39000");
    host::edit(host::listing("df -u"), "37%", "38%");
}

// Each change of the above announced once, the memory figure fresh and a volume record logged.
void expect_hardware_and_usage_followed()
{
    EXPECT_THAT(
        names_of_events(mp::take_events()),
        UnorderedElementsAreArray({"change QVRNIC,MIB-II", "18012", "change QVRIDE", "14004",
                                   "change QVRSCSI", "5022", "change QVRFCA", "16028"}));
    EXPECT_EQ(snmp::get(snmp::enterprise("11.2.13.2.0")), "int 39000");
    bool volume_logged = false;
    for (const std::string& line : host::take_lines("mp/health-log"))
        volume_logged = volume_logged || line.starts_with("record OS Logical Disk Usage");
    EXPECT_TRUE(volume_logged);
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
    // Read for as long as it stands there: the health log sets it aside for a log of its own.
    const pid_t reader =
        host::spawn("sh -c 'while test -p /tmp/kry.debug; do cat /tmp/kry.debug; done'");

    host::take_lines("mp/health-log");
    mp::take_events();
    break_hardware_and_change_usage();
    for (int turn = 0; turn < 30; ++turn) {
        plant_links();
        host::advance(10s);
    }

    // Every change is announced, once.
    expect_hardware_and_usage_followed();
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
        // As the command prints it: the NIC list shows the links as they are.
        EXPECT_EQ(host::read(path), host::run(command).out) << name;
    }
    EXPECT_EQ(host::run("stat -c %F,%a /tmp/kryboot.marker").out, "regular empty file,644\n");
}

// What another user can put at a name in /tmp besides a link, where each is planted, and whether
// before the start or while the host runs.
struct Planting {
    const char* name;
    void (*plant)(const std::string& at);
    bool before_start;
};

void PrintTo(const Planting& planting, std::ostream* out)
{
    *out << planting.name;
}

// A file of root's on the same file system as the names, so that a hard link can reach it.
constexpr const char* victim_in_tmp = "/tmp/victim";

void plant_folder(const std::string& at)
{
    if (::mkdir(at.c_str(), 0777) == 0)
        host::write(at + "/inside", "kept\n");
}

void plant_hard_link(const std::string& at)
{
    ::link(victim_in_tmp, at.c_str());
}

// The debug switches that are read once, at start; the health log's is a real one, so that its log
// is written.
const char* const planted_switches[] = {"/tmp/woxd.text", "/tmp/entity.text", "/tmp/kry.debug",
                                        "/tmp/kryboot.marker"};

void plant_at_free_names(const Planting& planting)
{
    for (const char* name : tmp_names) {
        const std::string path = std::string("/tmp/") + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            planting.plant(path);
    }
}

// Read as any file, whatever names it has.
std::string content_of(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

class PlantedAtOurNames : public testing::TestWithParam<Planting> {};

TEST_P(PlantedAtOurNames, StopsNoListingForLongerThanAPassAndSwitchesNothing)
{
    const Planting& planting = GetParam();
    host::write(victim_in_tmp, "kept\n");
    host::write("/tmp/kry.text", "");
    host::write("/store/ipv6test.txt", "planted-address\n");
    for (const char* name : planted_switches)
        planting.plant(name);
    if (planting.before_start)
        plant_at_free_names(planting);
    host::start();
    EXPECT_TRUE(host::eventually(
        [] { return text::contains(host::read("mp/health-log"), "record OS Boot"); }));

    const auto keep_planting = [&](int turns) {
        for (int turn = 0; turn < turns; ++turn) {
            if (!planting.before_start)
                plant_at_free_names(planting);
            host::advance(10s);
        }
    };
    keep_planting(24);
    host::take_lines("mp/health-log");
    mp::take_events();
    break_hardware_and_change_usage();
    keep_planting(30);

    // Every change is announced, once, and the memory figures are fresh.
    expect_hardware_and_usage_followed();

    // The debug log is the health log's own, and nothing planted switched anything on.
    EXPECT_EQ(content_of(victim_in_tmp), "kept\n");
    EXPECT_EQ(host::run("stat -c %F,%a,%h /tmp/kry.debug").out, "regular file,644,1\n");
    EXPECT_THAT(host::syslog(), Not(HasSubstr("Top of main")));
    EXPECT_THAT(content_of("/tmp/yvk-ent.txt"), Not(HasSubstr("planted-address")));
    // Nothing was in the way for longer than a pass.
    EXPECT_THAT(host::syslog(), Not(HasSubstr("Failed to create")));
    EXPECT_THAT(content_of("/var/log/console"), Not(HasSubstr("Failed to create")));

    // What was set aside was not entered.
    for (const std::string& name : files::list("/tmp")) {
        if (name.starts_with("moved-aside.") && planting.plant == plant_folder) {
            EXPECT_EQ(content_of("/tmp/" + name + "/inside"), "kept\n") << name;
        }
    }
}

const Planting plantings[] = {
    {"FoldersBeforeTheStart", plant_folder, true},
    {"FoldersWhileTheHostRuns", plant_folder, false},
    {"HardLinksBeforeTheStart", plant_hard_link, true},
    {"HardLinksWhileTheHostRuns", plant_hard_link, false},
};

INSTANTIATE_TEST_SUITE_P(, PlantedAtOurNames, testing::ValuesIn(plantings),
                         [](const auto& test) { return test.param.name; });

// As the clean-up at start sees them: too many for a command line, and drafts that a killed
// process left.
TEST(Planted, ManyNamesAndLeftDraftsAreClearedAtTheStart)
{
    const std::string long_part(160, 'x');
    for (int n = 0; n < 12000; ++n)
        ASSERT_TRUE(files::touch(text::format("/tmp/yvk%s%d.txt", long_part.c_str(), n)));
    const char* const drafts[] = {"/tmp/yvk-fsys.newAb12Cd.txt", "/tmp/yvkfc.newAb12Cd.done",
                                  "/opt/yvk/pcilist.newAb12Cd.txt", "/opt/yvk/ipv4.newXy34Zw.txt"};
    for (const char* draft : drafts)
        host::write(draft, "half");
    host::start();

    EXPECT_EQ(host::run("ls /tmp | grep -c xxxxxxxx").out, "0\n");
    for (const char* draft : drafts)
        EXPECT_FALSE(files::exists(draft)) << draft;
    EXPECT_EQ(host::read("/opt/yvk/pcilist.txt"),
              host::read(host::listing("localcli hardware pci list")));
}

// What a healthy host shows, which was started under the umask of 022.
const std::pair<const char*, const char*> made_modes[] = {
    {"/var/agentx/bmc", "socket,755"},
    {"/var/agentx/woxd", "socket,755"},
    {"/etc/config/ent_mib", "directory,755"},
    {"/etc/config/ent_mib/yvk.xml", "regular file,600"},
    {"/var/run/woxd", "directory,700"},
    {"/opt/yvk/pcilist.txt", "regular file,644"},
    {"/opt/yvk/ipv4.txt", "regular file,644"},
    {"/opt/yvk/esxi60U0.txt", "regular file,644"},
    {"/opt/yvk/wox_rev.text", "regular empty file,644"},
    {"/opt/yvk/yvkusb-tstamp.txt", "regular file,644"},
    {"/tmp/yvk-ent.txt", "regular file,600"},
    {"/tmp/yvk-nic-list.txt", "regular file,644"},
    {"/tmp/yvk-mem.txt", "regular file,644"},
    {"/tmp/yvknic.done", "regular empty file,644"},
    {"/tmp/kryboot.marker", "regular empty file,644"},
    {"/tmp/yvk-bbUsageDis", "regular empty file,644"},
};

// A socket's mode bits are what keeps other users from connecting: only root can be had in this
// host, so they are what is looked at.
TEST(Modes, AreAHealthyHostsWhateverUmaskTheProgramsStartWith)
{
    const mode_t started_with = ::umask(0);
    host::start();
    reverse::start();
    ::umask(started_with);
    host::advance(3min);

    for (const auto& [path, mode] : made_modes)
        EXPECT_EQ(host::run(std::string("stat -c %F,%a ") + path).out, std::string(mode) + "\n")
            << path;
    // Whatever else they made: nothing that another user could write.
    EXPECT_EQ(host::run("find /tmp /opt/yvk /var/agentx /var/run/woxd /etc/config -perm /022 "
                        "! -type l")
                  .out,
              "");
}

} // namespace
