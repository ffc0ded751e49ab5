#include "common/collector/producers.h"

#include "common/collector/workaround.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "support/host.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

void set_version(const std::string& version, const std::string& update_line)
{
    host::write(host::listing("localcli system version get"),
                "VersionGet:\n   Version: " + version + "\n" + update_line);
}

TEST(Producers, WordsFromDataCannotRunCommands)
{
    host::write(host::listing("localcli iscsi adapter list"), "Adapter\n-------\nx;reboot y\n");
    get_iscsi_data();
    host::write("/tmp/yvk-usbdevname.txt", "$(reboot)");
    read_usb_log();

    const auto commands = host::take_commands();
    EXPECT_THAT(commands, Contains("localcli iscsi adapter get -A x;reboot"));
    EXPECT_THAT(commands, Not(Contains("reboot")));
    EXPECT_EQ(host::read("/tmp/yvk-iscsi1.txt"), "3\nAdapter\n-------\nx;reboot y\n");
}

TEST(Producers, TheUsbLogIsTheFirst64KiBOfTheNamedDevice)
{
    read_usb_log();
    EXPECT_FALSE(files::exists("/tmp/yvkusb.done"));

    host::write("/tmp/lun", std::string(70000, 'e'));
    host::write("/tmp/yvk-usbdevname.txt", "/tmp/lun");
    read_usb_log();
    EXPECT_EQ(host::read("/tmp/yvk-usb3.txt").size(), 65536u);
    EXPECT_TRUE(files::exists("/tmp/yvkusb.done"));
}

TEST(Producers, TheEntityListingIsPrivateAndHasATestHook)
{
    host::write("/store/ipv6test.txt", "addresses\n");
    // A link in the switch's place, even to a file of root's, is not the switch.
    host::run("ln -s /etc/passwd /tmp/entity.text");
    get_ent_data();
    EXPECT_THAT(host::read("/tmp/yvk-ent.txt"), Not(HasSubstr("addresses\n")));

    host::remove("/tmp/entity.text");
    host::write("/tmp/yvk-ent.txt", "left by somebody, for all to read");
    host::write("/tmp/entity.text", "");
    get_ent_data();
    EXPECT_THAT(host::read("/tmp/yvk-ent.txt"), HasSubstr("addresses\nVersionGet"));
    EXPECT_EQ(host::run("stat -c %a /tmp/yvk-ent.txt").out, "600\n");
}

TEST(Producers, AMarkerThatCannotBeCreatedIsToldInItsProducersLog)
{
    // A /tmp that takes no new name. Whatever is planted at a marker's name is set aside instead.
    testing::internal::CaptureStderr();
    host::run("chmod a-w /tmp");
    get_fc_data();
    get_sas_data();
    host::run("chmod u+w /tmp");
    // No output of the library's log is enabled here, as in the collector.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to create donefile /tmp/yvksas.done.\n");
    EXPECT_THAT(host::syslog(),
                ContainsRegex("user.info yvkd\\[[0-9]+\\]: yvk: Failed to create donefile "
                              "/tmp/yvkfc.done.\n"));
    EXPECT_THAT(host::syslog(), Not(HasSubstr("yvksas")));
}

TEST(Producers, ANetworkListingStaysWholeWhileItsSuccessorIsWritten)
{
    host::write("/tmp/yvk-nic-list.txt", "old\n");
    host::script("localcli network nic list", "echo new; cat /tmp/yvk-nic-list.txt");
    get_nic_info();
    EXPECT_EQ(host::read("/tmp/yvk-nic-list.txt"), "new\nold\n");
}

// The listings that their readers delete: one that failed, printed no heading or could not be
// written is not published, so that the reader keeps its last; a heading without rows is one.
TEST(Producers, AListingThatIsNoneIsNotPublished)
{
    struct Producer {
        bool (*produce)();
        const char* command;
        const char* file;
        const char* marker;
    };
    const Producer producers[] = {
        {get_hfsys_data, "df", "/tmp/yvk-fsys.txt", "/tmp/yvkfsys.done"},
        {get_sysmod_data, "localcli system module list", "/tmp/yvk-sysmod.txt",
         "/tmp/yvksysmd.done"},
        {get_hcswrun_data, "ps -cu", "/tmp/yvk-swrun.txt", "/tmp/yvkqvrsw.done"},
        {get_hhswrun_data, "ps -cu", "/tmp/yvk-hrswrun.txt", "/tmp/yvkhrsw.done"},
    };
    for (const Producer& producer : producers) {
        const std::string listing = host::read(host::listing(producer.command));
        const std::string heading = listing.substr(0, listing.find('\n') + 1);
        const auto published = [&] {
            const bool listed = producer.produce();
            EXPECT_EQ(listed, files::exists(producer.marker)) << producer.command;
            return listed &&
                   host::read(producer.file) == host::read(host::listing(producer.command));
        };

        host::fail_listing(producer.command, 1);
        EXPECT_FALSE(published()) << producer.command << " failing";
        host::fail_listing(producer.command, 1, "Connection to the host daemon was lost\n", 0);
        EXPECT_FALSE(published()) << producer.command << " complaining";
        host::run("cat /dev/zero >/tmp/filler");
        EXPECT_FALSE(published()) << producer.command << " with /tmp full";
        host::run("rm /tmp/filler");
        EXPECT_FALSE(files::exists(producer.file)) << producer.command;

        host::write(host::listing(producer.command), heading);
        EXPECT_TRUE(published()) << producer.command << " without rows";
        host::write(host::listing(producer.command), listing);
        files::remove(producer.marker);
    }
}

TEST(Producers, Esxi50HasItsOwnRouteListing)
{
    host::set("uname", "release", "5.0.0");
    init_osType();
    get_nic_info();
    EXPECT_THAT(host::take_commands(), Contains("esxcfg-route -l"));
}

TEST(Workaround, IsForEsxi60WithoutAnUpdate)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"6.0.0", "   Update: 0\n", true},  {"6.0.0", "   Update: none\n", true},
        {"6.0.0", "   Update: 2\n", false}, {"6.0.0", "", false},
        {"6.7.0", "   Update: 0\n", false},
    };
    for (const auto& [version, update_line, expected] : cases) {
        set_version(version, update_line);
        get_esxi60_update_version();
        EXPECT_EQ(ESXi60U0WA(), expected) << version << update_line;
    }
}

TEST(Workaround, KeepsOldListingsAndSparesTheStorageCore)
{
    for (const char* name : {"yvk-sas.txt", "yvknic.done", "bbstatic", "other"})
        host::write(std::string("/tmp/") + name, "old");

    set_version("6.0.0", "   Update: 0\n");
    yvk_clear_data("all");
    EXPECT_THAT(files::list("/tmp"), ElementsAre("other", "yvk-sas.txt"));
    host::take_commands();
    get_usb_dev();
    get_sas_data();
    EXPECT_THAT(host::take_commands(), ElementsAre("localcli storage core adapter list"));

    set_version("6.0.0", "   Update: 1\n");
    yvk_clear_data("all");
    EXPECT_THAT(files::list("/tmp"), ElementsAre("other"));
}

} // namespace
