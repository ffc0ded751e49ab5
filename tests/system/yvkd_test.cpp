// yvkd as a daemon: its options, its processes, its collector and the entity file.

#include "common/util/files.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using testing::AllOf;
using testing::AnyOf;
using testing::ContainsRegex;
using testing::Each;
using testing::ElementsAre;
using testing::Ge;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Le;
using testing::Not;
using testing::StartsWith;

namespace {

// Holds the community and the address of mp, so it is written once an address is known, and
// readable by its owner alone.
const std::string entity_file = "/etc/config/ent_mib/yvk.xml";

// Leaves the collector alone with the markers, as no consumer runs.
void start_collector_only()
{
    // SIGKILL gives the consumers no chance to tidy up, so the marker files in /tmp stay for
    // yvkd-dc, the process that is left.
    mp::attach();
    host::start_yvkd();
    for (const char* consumer : {"yvkd", "yvkd-kry"})
        for (const pid_t process : host::pids(consumer))
            host::stop(process, SIGKILL);
}

bool ran(const std::string& command)
{
    // Compares the whole command line and empties the record, so a second call sees just the
    // commands run since the first.
    return std::ranges::count(host::take_commands(), command) > 0;
}

TEST(Yvkd, AnUnknownOptionGivesTheUsage)
{
    const host::Result listed = host::run("yvkd -O");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "unknown option O\n");
    EXPECT_THAT(listed.out, StartsWith("usage: yvkd [-D<tokens>] [-f] [-L]\n\t-f      Do not"));
    // getopt returns '?' for a letter that it does not know, which is why x is not named as O is
    // above.
    EXPECT_THAT(host::run("yvkd -x").err, HasSubstr("unknown option ?\n"));
}

TEST(Yvkd, RunsOnSupportedServersOnly)
{
    EXPECT_EQ(host::run("yvkd -f -S -x").status, 0);
    EXPECT_THAT(text::lines(host::syslog()).size(), 1);

    // Changes the list and not the server: the simulated device no longer matches an entry, so the
    // server counts as unsupported.
    host::edit("/opt/yvk/pcilist.txt", "0x3307", "0x3306");
    EXPECT_EQ(host::run("yvkd -S").status, 1);
    EXPECT_EQ(host::run("yvkd").status, 1);
    EXPECT_THAT(host::syslog(), HasSubstr("yvkd ver 670.11.4.2-4: Server not supported."));
    // The refusal has to come before any file is made or the collector is forked.
    EXPECT_THAT(files::list("/tmp"), IsEmpty());
    EXPECT_THAT(host::pids("yvkd-dc"), IsEmpty());
}

TEST(Yvkd, DetachesAndEachProcessEndsOnItsOwnSignal)
{
    mp::attach();
    EXPECT_EQ(host::run("yvkd").status, 0);
    // coldStart shows that the daemon is up, so both processes can be looked up by name
    // afterwards.
    ASSERT_TRUE(host::eventually([] { return mp::take_events().names() == "coldStart"; }));
    const pid_t main = host::pid("yvkd");
    const pid_t collector = host::pid("yvkd-dc");
    // The main process has left the session of the test, and the collector leads one of its own,
    // so a signal to the terminal or to the other process does not reach it.
    EXPECT_NE(::getsid(main), ::getsid(0));
    EXPECT_EQ(::getsid(collector), collector);
    EXPECT_THAT(host::syslog(), ContainsRegex("yvkd\\[" + std::to_string(main) +
                                              "\\]: NET-SNMP version .* YVK AgentX subagent"));

    host::stop(main);
    EXPECT_THAT(host::pids("yvkd-dc"), ElementsAre(collector));
    ::kill(collector, SIGINT);
    EXPECT_TRUE(host::eventually([] { return host::pids("yvkd-dc").empty(); }, 2s));
}

TEST(Yvkd, AStopSignalEndsACollectorThatWaitsForAListing)
{
    start_collector_only();
    // Lets the sets that are due once more after the start be made first, so that they do not run
    // into the listing replaced below.
    host::advance(150s);
    host::script("localcli network nic list", "sleep 600");
    // Drops earlier runs of the listing; removing the marker then asks for the one that hangs.
    host::take_commands();
    host::remove("/tmp/yvknic.done");
    ASSERT_TRUE(host::eventually([] { return ran("localcli network nic list"); }, 7s));

    ::kill(host::pid("yvkd-dc"), SIGINT);
    EXPECT_TRUE(host::eventually([] { return host::pids("yvkd-dc").empty(); }, 2s));
    // The command must end with the collector, or it would sleep on for its 600 s without a
    // parent.
    EXPECT_THAT(host::pids("sleep"), IsEmpty());
}

TEST(Yvkd, AWalkOfTheWholeTreeLogsNoError)
{
    host::start();
    // A walk that broke off early would log no error either, so its length is checked first.
    EXPECT_THAT(snmp::walk("1.3.6.1").size(), testing::Gt(100u));
    // Kept in a variable because the lines are views into this string.
    const std::string log = host::syslog();
    for (const std::string_view line : text::lines(log))
        EXPECT_THAT(std::string(line), Not(ContainsRegex("^[a-z0-9]+\\.(err|crit|alert|emerg) ")));
}

TEST(Yvkd, InTheForegroundItLogsToStandardErrorAndExitsWith0)
{
    mp::attach();
    const pid_t main = host::spawn("yvkd -f");
    ASSERT_TRUE(host::eventually([] { return mp::take_events().names() == "coldStart"; }));
    EXPECT_THAT(host::read("/var/log/console"),
                ContainsRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} ---- yvkd done with init"));

    host::stop(host::pid("yvkd-dc"));
    mp::take_agentx();
    EXPECT_EQ(host::stop(main), 0);
    // Reason 5 is reasonShutdown in AgentX: the master is told of an orderly end and need not wait
    // for a timeout.
    EXPECT_THAT(mp::take_agentx(), testing::Contains("host Close reason=5"));
    EXPECT_THAT(host::syslog(), HasSubstr("yvkd ver 670.11.4.2-4: yvkd has shutdown."));
    EXPECT_EQ(host::run("ls /tmp/yvk*.txt").out, "");
}

TEST(Yvkd, AConfiguredLogFileIsNotHeldOpen)
{
    host::write("/etc/snmp/yvkd.conf", "[snmp]\nlogOption f /var/log/yvkd\n");
    mp::attach();
    host::start_yvkd();
    EXPECT_THAT(host::read("/var/log/yvkd"), ContainsRegex(":[0-9]{2} ---- yvkd done with init"));

    // A descriptor held open would go on writing to the removed file, and the name would not come
    // back. Losing the master gives yvkd something to log.
    host::remove("/var/log/yvkd");
    mp::kill_master();
    host::advance(20s);
    EXPECT_TRUE(files::exists("/var/log/yvkd"));
}

TEST(Collector, RefreshesASetWhenItsMarkerIsGoneAndItsPeriodOver)
{
    const std::string nic_listing = "localcli network nic list";
    start_collector_only();
    // Sets that the main process took before it was killed are made once more, within a period.
    host::advance(150s);
    host::take_commands();
    host::advance(5min);
    // But the usage sampler, which keeps the memory figures fresh once a minute.
    const std::vector<std::string> commands = host::take_commands();
    const std::string esxtop = "esxtop -c /opt/yvk/esxtoprc -b -n 1";
    // Once a minute makes 5 runs in 5 min; 4 to 6 allow for where the interval begins and ends.
    EXPECT_THAT(commands, Each(AnyOf(esxtop, "ps -C", "ps")));
    EXPECT_THAT(std::ranges::count(commands, esxtop), AllOf(Ge(4), Le(6)));

    host::remove("/tmp/yvknic.done");
    EXPECT_TRUE(host::eventually([&] { return ran(nic_listing); }, 7s));
    host::remove("/tmp/yvknic.done");
    // Here the marker is gone but the period is not over: nothing runs for 50 s, and by 75 s the
    // set has been made. Both conditions have to hold.
    host::advance(50s);
    EXPECT_FALSE(ran(nic_listing));
    host::advance(25s);
    EXPECT_TRUE(ran(nic_listing));
}

TEST(Collector, AnswersARequestForStaticDataOnceTheLastAnswerIsTaken)
{
    start_collector_only();
    host::advance(30s);
    // An answer that nobody has taken yet holds up the next request, so bbstatic is still there
    // after 3 min.
    host::write("/tmp/yvk.done", "");
    host::write("/tmp/bbstatic", "");
    host::advance(3min);
    EXPECT_TRUE(files::exists("/tmp/bbstatic"));

    host::remove("/tmp/yvk.done");
    host::advance(25s);
    EXPECT_FALSE(files::exists("/tmp/bbstatic"));
    // Without a new request no answer may appear, however long the marker has been gone.
    host::remove("/tmp/yvk.done");
    host::advance(3min);
    EXPECT_FALSE(files::exists("/tmp/yvk.done"));
}

TEST(EntityFile, NamesTheProcessorPrivatelyWithTheCommunityEscaped)
{
    ::setenv("YVK_SNMP_COMMUNITY", "a<b>&c", 1);
    // Set before the start, like the community above, so that yvkd finds both when it writes the
    // file.
    host::set("mp/network", "ipv4", "10.0.0.0");
    host::start();
    host::advance(2min);
    EXPECT_EQ(host::read(entity_file), "<vmw_ent_mib version=\"1.0\">\n"
                                       "<logical>\n"
                                       "<Descr>BMC SNMP Management Agent</Descr>\n"
                                       "<Type>1.3.6.1.2.1</Type>\n"
                                       "<Community>a&lt;b&gt;&amp;c</Community>\n"
                                       "<TAddress>10.0.0.0</TAddress>\n"
                                       "<TDomain>1.3.6.1.2.1.100.1.1</TDomain>\n"
                                       "<ContextEngineID>None</ContextEngineID>\n"
                                       "<ContextName>None</ContextName>\n"
                                       "</logical>\n"
                                       "</vmw_ent_mib>\n");
    // The community stands in the file in plain text, hence no access for group and others.
    EXPECT_EQ(host::run("stat -c %a " + entity_file).out, "600\n");
}

TEST(EntityFile, WaitsHalfAnHourForAnAddressAndTakesIPv6InNeed)
{
    host::set("mp/network", "ipv4", "0.0.0.0");
    host::set("mp/network", "ipv6", "-");
    host::start();
    host::advance(2min);
    host::set("mp/network", "ipv6", "2001:db8::1");
    host::advance(25min);
    EXPECT_FALSE(files::exists(entity_file));
    host::advance(8min);
    // Each group is padded to four digits, so db8 becomes 0db8 and 1 becomes 0001, while "::"
    // stays.
    EXPECT_THAT(host::read(entity_file),
                HasSubstr("<Community>wendle</Community>\n<TAddress>2001:0db8::0001</TAddress>"));
}

} // namespace
