/*
 * Runs the woxd command with -E, -R, -C and -D on a simulated host and checks the two woxd_rev
 * processes, the marker file, the mode stored in JVHVM6 and the traps that reach the stations.
 * Notifications enter by two ways, the Unix socket on which yvkd would connect (connect_as_yvkd
 * and send) and a carrier command from mp (send_in_carrier), and both come out as traps. The take_
 * functions hand over what has come since their last call, so the order of those calls is part of
 * each test. Time is moved on with host::advance or polled with host::eventually, and many
 * expectations rest on which side of a delay a check falls.
 */
#include "common/util/files.h"
#include "common/util/socket.h"
#include "common/util/text.h"
#include "sim/common/notify.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/reverse.h"

#include <gmock/gmock.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::UnorderedElementsAre;

namespace {

// There while the child takes connections: it goes for 30 s after yvkd hangs up, and goes on an
// orderly end. SIGKILL leaves it behind, so the file alone does not prove that an instance runs.
const std::string marker = "/opt/yvk/wox_rev.text";
const std::string snmp_xml = "/etc/vmware/snmp.xml";
// Both -E and -R answer with this when they start an instance, so the first line says nothing
// about the stored mode; after -R alone JVHVM6 stays unset.
const std::string started = "WOX Reverse Mode is Enabled.\nStarting WOX Reverse Proxy Service...\n";
const std::string already_enabled = "WOX Reverse Mode is already enabled.\n";
const std::string already_running = "WOX Reverse Proxy Service is already running.\n";
const std::string stopping = "Stopping WOX Reverse Proxy Service...\n";

// The number becomes the last arc below the enterprise: notify(6061) names the trap 0.6061 there,
// and reverse::take_names gives it back as "6061". 7 is the uptime that the PDU carries.
std::string notify(int specific, const snmp::Varbinds& varbinds = {})
{
    return sim::agentx_notify(7, snmp::enterprise("0." + std::to_string(specific)), varbinds);
}

// Hex lets any bytes through, so a test can send cut or meaningless PDUs this way too. Unlike
// send, it checks no delivery and does not settle.
void send_in_carrier(const std::string& agentx)
{
    mp::command({"reverse", sim::to_hex(agentx)});
}

// The caller owns the connection. Passed as a temporary, as in send(connect_as_yvkd(), ...), it
// closes at the end of that statement, which the child takes for yvkd hanging up.
Fd connect_as_yvkd()
{
    Fd socket = unix_socket::create();
    EXPECT_TRUE(unix_socket::connect(socket, "/var/agentx/woxd"));
    return socket;
}

// Settles after the write, so that two calls in a row reach the child as separate pieces; the
// framing test needs this to split a PDU.
void send(const Fd& socket, const std::string& agentx)
{
    EXPECT_TRUE(unix_socket::send_all(socket, bytes::of_text(agentx)));
    host::settle();
}

// The reverse handshakes since the last call: "HELLO CONNECT ".
std::string take_handshakes()
{
    // Indexed by the 16-bit number at offset 8: 1 is HELLO, 2 BYE and 3 CONNECT. A 0 shows up as
    // "? " in the comparison, and at() throws from 4 on instead of reading past the array.
    constexpr std::array names{"? ", "HELLO ", "BYE ", "CONNECT "};
    std::string list;
    for (const mp::Packet& packet : mp::take_packets()) {
        // Packets of other commands are used up here as well, so a test that wants them has to
        // take them before it asks for the handshakes.
        if (packet.cmdno() != 0x0193)
            continue;
        // Builds the packet anew from the one field that may vary and compares every byte, so a
        // stray value elsewhere fails even where the list of names comes out right.
        EXPECT_EQ(packet.bytes,
                  sim::Packet::with_header(16, 0, 0x0193, 13).put16(8, packet.u16(8)).bytes);
        list += names.at(packet.u16(8));
    }
    return list;
}

// The instance's parent and child, and nothing beside them; and the child passes yvkd's
// notifications on.
void expect_one_whole_instance()
{
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
    // The child accepts yvkd once its marker is there, so connecting earlier could fail on a whole
    // instance.
    EXPECT_TRUE(host::eventually([] { return files::exists(marker); }, 15s));
    // The connection ends with this statement and the child begins its 30 s without a marker; a
    // caller that wants to connect again has to wait that long.
    send(connect_as_yvkd(), notify(1));
    // Compares the full list, so the stations must be running and earlier traps must have been
    // taken before this helper is called.
    EXPECT_EQ(reverse::take_names(), "1");
}

// What the process's descriptors name "socket:[INODE]".
std::vector<std::string> sockets_of(pid_t process)
{
    // The inode is the same in each process that holds the socket, so an equal string in parent
    // and child gives away a descriptor that was inherited.
    std::vector<std::string> found;
    for (const auto& open :
         std::filesystem::directory_iterator(text::format("/proc/%d/fd", process)))
        if (std::string name = std::filesystem::read_symlink(open).string();
            name.starts_with("socket:"))
            found.push_back(name);
    return found;
}

void expect_disable_to_end_both_processes()
{
    // Taken before -D, as the exit status of the parent is asked for by its pid after it has gone.
    // A failed ASSERT leaves this helper and not the calling test.
    const std::vector<pid_t> processes = host::pids("woxd_rev");
    ASSERT_THAT(processes, SizeIs(2));
    // Spawned rather than run, so that the test can move time on while the command waits for the
    // processes to end.
    const pid_t command = host::spawn("woxd -D");
    host::advance(5s);
    EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());
    EXPECT_EQ(host::wait_exit(command), 0);
    // The parent comes first in the list. Its status 0 shows that it ended in order.
    EXPECT_EQ(host::wait_exit(processes[0]), 0);
    EXPECT_FALSE(files::exists(marker));
}

TEST(ReverseMode, NotificationsOfBothSourcesReachEveryDestinationOnce)
{
    // Stored with the low byte first: 0x90 + 0x01 * 256 = 400.
    mp::set_nvram("JVHVM8", {0x90, 0x01, 0, 0}); // a test trap every 400 s
    host::start();
    reverse::start();
    EXPECT_EQ(take_handshakes(), "HELLO CONNECT ");
    const host::Result state = host::run("woxd -C");
    EXPECT_EQ(state.out, "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is running.\n");
    // The exit status answers as well as the text: 1 goes with a running service.
    EXPECT_EQ(state.status, 1);

    reverse::notify(9001);
    // 600 s hold one period of 400 s but not two, so each station gets 9001 and a single test
    // trap, 11003.
    host::advance(10min);
    const snmp::Varbinds from_yvkd = mp::take_events().varbinds(11003);
    // Without this check an empty list would let the comparison with IsSupersetOf below pass for
    // any trap.
    ASSERT_THAT(from_yvkd, Not(IsEmpty()));

    for (const std::string& station : reverse::stations) {
        const std::vector<reverse::Trap> traps = reverse::take_traps(station);
        // Has to stop the test on failure, as traps[0] and traps[1] are read below.
        ASSERT_THAT(traps, SizeIs(2)) << station;
        for (const reverse::Trap& trap : traps) {
            EXPECT_EQ(trap.community, "wendle");
            EXPECT_EQ(trap.enterprise, "1.3.6.1.4.1.232");
            EXPECT_EQ(trap.agent_address, "192.0.2.20");
        }
        EXPECT_EQ(traps[0].name, "9001");
        EXPECT_EQ(traps[0].time_stamp, 12345U);
        EXPECT_THAT(traps[0].varbinds, ElementsAre(snmp::Varbind{"1.3.6.1.2.1.1.5.0", "'mp'"}));
        EXPECT_EQ(traps[1].name, "11003");
        EXPECT_THAT(host::read("mp/notifications"), // the same notification, by way of the master
                    HasSubstr(text::format("1.3.6.1.2.1.1.3.0 ticks %u\t", traps[1].time_stamp)));
        EXPECT_THAT(traps[1].varbinds, testing::IsSupersetOf(from_yvkd));
    }

    expect_disable_to_end_both_processes();
    EXPECT_EQ(take_handshakes(), "BYE ");
    EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{0});
}

TEST(ReverseMode, EnableAndRunAnswer)
{
    const std::string already = "WOX Reverse Mode is already enabled.\n";
    const std::string refusal =
        "ESXi Host SNMP disabled. Cannot enable and run WOX Reverse Proxy.\n";
    // Expects status 0 even where the command refuses or fails, so the text alone tells the cases
    // apart.
    const auto answer = [](const std::string& command) {
        const host::FastClock clock;
        const host::Result result = host::run(command);
        EXPECT_EQ(result.status, 0);
        return result.out;
    };

    host::edit(snmp_xml, "true", "false");
    EXPECT_EQ(answer("woxd -E"), refusal);
    EXPECT_EQ(answer("woxd -R"), refusal);
    // A stored 0 differs from an unset variable, which is std::nullopt, as the HELLO test finds it
    // after -R.
    EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{0});
    mp::set_nvram("JVHVM6", {1});
    // The stored mode is reported before the host's SNMP setting is looked at, so both answers
    // appear, in this order.
    EXPECT_EQ(answer("woxd -E"), already + refusal);

    host::edit(snmp_xml, "false", "true");
    // A taken channel gives the same words as a lock that cannot be made, but with status 0
    // instead of 1. The mode is 1 already, and yet "already enabled" is not printed, unlike in the
    // refusal above.
    host::set("channel", "taken", "all");
    EXPECT_EQ(answer("woxd -E"), "Failed to enable WOX Reverse Mode.  Please try again later.\n");
    host::set("channel", "taken", "");
    EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());

    // The old request to stop must not hit the new instance: both processes still run after the
    // time to settle.
    host::write("/opt/yvk/stop_wox_rev.text", ""); // as an earlier -D leaves it
    EXPECT_EQ(host::run("woxd -E").out, already + started);
    host::settle();
    EXPECT_EQ(host::run("woxd -E").out,
              already + "WOX Reverse Proxy Service is already running.\n");
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
}

TEST(ReverseMode, TheParentConnectsAgainAfterAReset)
{
    reverse::start();
    // Drops the handshakes of the start, so that the lists below hold what the notifications
    // cause.
    take_handshakes();
    const Fd yvkd = connect_as_yvkd();
    send(yvkd, notify(6061));
    reverse::notify(16061);
    // Neither announces a reset: 6061 came from yvkd's side and not from mp, and 16061 merely ends
    // in the same digits.
    EXPECT_EQ(take_handshakes(), "");

    reverse::notify(6061);
    host::advance(5s);
    // At 5 s the parent has said BYE and not yet HELLO; by 12 s it has connected again. Taking the
    // list at both times pins down the pause between them.
    EXPECT_EQ(take_handshakes(), "BYE ");
    host::advance(7s);
    EXPECT_EQ(take_handshakes(), "HELLO CONNECT ");

    mp::reset(); // unannounced
    // No BYE comes this time, as the parent learns of the reset only by finding its connection
    // gone.
    EXPECT_TRUE(host::eventually([] { return take_handshakes() == "HELLO CONNECT "; }, 2min));
    reverse::notify(1);
    // The 6061 that announced the reset is passed on like any other, and the order of sending is
    // kept across both reconnections.
    EXPECT_EQ(reverse::take_names(), "6061, 16061, 6061, 1");

    mp::log_event("fan 3 failed");
    EXPECT_THAT(host::syslog(), HasSubstr("fan 3 failed"));
}

TEST(ReverseMode, HelloIsRepeatedEveryTenSecondsUntilAnsweredInFull)
{
    host::write("/tmp/woxd.text", "");
    host::write("/tmp/wrdx.text", "");
    host::set("channel", "refused_reverse_hellos", 4);
    // The answer comes while the HELLOs are still being refused, so "started" does not promise a
    // connection.
    EXPECT_EQ(host::run("woxd -R").out, started);
    // Tries at 0, 10, 20 and 30 s fall within 35 s and use up the four refusals. The fifth, at 40
    // s, is answered before the check at 45 s and CONNECT follows it.
    host::advance(35s);
    EXPECT_EQ(take_handshakes(), "HELLO HELLO HELLO HELLO ");
    host::advance(10s);
    EXPECT_EQ(take_handshakes(), "HELLO CONNECT ");

    // CONNECT waits for the last part of the answer to HELLO.
    EXPECT_THAT(text::before(host::syslog(), "do_connect_rev"), HasSubstr("idx=2 more =0"));
    EXPECT_THAT(host::syslog(), HasSubstr("Failed: WOX_HELLO_REV response read() < len 16"));
    // -R starts the service without storing the mode, so the variable stays unset.
    EXPECT_EQ(mp::nvram("JVHVM6"), std::nullopt);
}

TEST(ReverseMode, DisableEndsProcessesThatNobodyHasConnectedTo)
{
    // The parent is still repeating HELLO when -D comes. It has to end within the 5 s of the
    // helper, which is less than the 10 s between two tries.
    host::set("channel", "refused_reverse_hellos", -1);
    reverse::start();
    expect_disable_to_end_both_processes();
}

TEST(ReverseMode, DisableStopsAnInstanceThatWaitsForYvkdToComeBack)
{
    reverse::start();
    connect_as_yvkd().reset(); // yvkd hangs up: the child takes its marker away for 30 s
    host::advance(5s);
    ASSERT_FALSE(files::exists(marker));

    // With the marker gone, -D must find the instance by other means, or it would report that
    // nothing runs and leave two processes behind.
    const host::Result disabled = host::run("woxd -D");
    EXPECT_EQ(disabled.out,
              "Stopping WOX Reverse Proxy Service...\nDisabling WOX Reverse Mode...\n");
    EXPECT_EQ(disabled.status, 0);
    EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());
    EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{0});

    EXPECT_EQ(host::run("woxd -E").out, started);
    // Longer than the 30 s that the old child was waiting for, so one that had outlived -D would
    // be back by now and raise the count above 2.
    host::advance(40s);
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
    send(connect_as_yvkd(), notify(1));
    EXPECT_EQ(reverse::take_names(), "1");
}

TEST(ReverseMode, AMarkerLeftByAKilledInstanceIsNotTakenForIt)
{
    reverse::start();
    // The parent is first in the list and so dies first; otherwise it could fork a new child in
    // place of the killed one.
    for (const pid_t process : host::pids("woxd_rev"))
        host::stop(process, SIGKILL);
    // The premise of the test: SIGKILL gave the processes no chance to remove their marker.
    ASSERT_TRUE(files::exists(marker));

    EXPECT_EQ(host::run("woxd -C").out,
              "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is not running.\n");
    EXPECT_EQ(host::run("woxd -E").out, "WOX Reverse Mode is already enabled.\n" + started);
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
    send(connect_as_yvkd(), notify(1));
    EXPECT_EQ(reverse::take_names(), "1");
}

TEST(ReverseMode, TwoEnablesAtOnceStartOneInstance)
{
    // Which of the two commands comes first is left to chance, so the fields name roles, and the
    // outputs are compared without regard to order.
    struct Case {
        std::uint8_t stored_mode;
        std::string starter, latecomer; // the answers, with the exit status
    };
    const std::string ok = "status 0\n";
    reverse::start_stations();
    // From mode 0 the first command stores 1 before the second reads it, so one answer says
    // "already enabled"; from mode 1 both do. Either way just one of them starts the service.
    for (const Case& c :
         {Case{0, started + ok, already_enabled + already_running + ok},
          Case{1, already_enabled + started + ok, already_enabled + already_running + ok}}) {
        SCOPED_TRACE(c.stored_mode);
        mp::set_nvram("JVHVM6", {c.stored_mode});
        host::run(
            "(woxd -E; echo status $?) > /tmp/first & (woxd -E; echo status $?) > /tmp/second;"
            " wait");
        EXPECT_THAT((std::vector{host::read("/tmp/first"), host::read("/tmp/second")}),
                    UnorderedElementsAre(c.starter, c.latecomer));
        expect_one_whole_instance();
        // A single pair shows that no second parent got as far as talking to mp before it gave
        // way.
        EXPECT_EQ(take_handshakes(), "HELLO CONNECT ");
        EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{1});
        expect_disable_to_end_both_processes();
        // Drops the BYE of this round, so that the next list begins with its own HELLO.
        take_handshakes();
    }
}

TEST(ReverseMode, AnInstanceStartedWithoutTheModeIsFoundByTheNextEnable)
{
    reverse::start();
    const host::Result disabled = host::run("woxd -D");
    EXPECT_EQ(disabled.out, stopping + "Disabling WOX Reverse Mode...\n");
    // The mode is 0 after -D, and -R leaves it so: an instance now runs that the stored mode does
    // not tell of.
    EXPECT_EQ(host::run("woxd -R").out, started);
    host::settle();
    EXPECT_EQ(host::run("woxd -R").out, already_running);

    const host::Result enabled = host::run("woxd -E");
    // The mode goes from 0 to 1, hence "Enabled" and not "already enabled", while the running
    // instance is kept instead of being joined by a second.
    EXPECT_EQ(enabled.out, "WOX Reverse Mode is Enabled.\n" + already_running);
    EXPECT_EQ(enabled.status, 0);
    EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{1});
    expect_one_whole_instance();
}

// -D cannot end a parent that does not run, and says so; what happens once it runs again depends on
// whether an -E came between.
TEST(ReverseMode, AStopThatCouldNotBeCarriedOutStandsUntilAStartTakesItBack)
{
    reverse::start_stations();
    for (const bool enable_between : {false, true}) {
        SCOPED_TRACE(enable_between);
        host::run("woxd -E");
        // A parent under SIGSTOP stays alive and keeps what it holds but cannot react to a request
        // to stop.
        const pid_t parent = host::pids("woxd_rev").at(0);
        ::kill(parent, SIGSTOP);

        const pid_t command = host::spawn("woxd -D > /tmp/disabled");
        host::advance(45s);
        EXPECT_EQ(host::wait_exit(command), 1);
        EXPECT_EQ(host::read("/tmp/disabled"),
                  stopping +
                      "Failed to stop WOX Reverse Proxy Service.  Please try again later.\n");
        // The mode is cleared after a successful stop, so a failed one leaves it at 1 and a later
        // -E still says "already enabled".
        EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{1});
        const host::Result shown = host::run("woxd -C");
        EXPECT_EQ(shown.out,
                  "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is running.\n");
        EXPECT_EQ(shown.status, 1);

        if (enable_between) {
            // Nothing new is started, as the stopped parent counts as running. What -E changes is
            // that the pending request to stop is taken back.
            const host::Result enabled = host::run("woxd -E");
            EXPECT_EQ(enabled.out, already_enabled + already_running);
            EXPECT_EQ(enabled.status, 0);
        }
        ::kill(parent, SIGCONT);
        // Time for the parent to act on what it finds when it wakes: the standing request ends it
        // with status 0, and a withdrawn one leaves the pair whole.
        host::advance(15s);
        if (enable_between) {
            expect_one_whole_instance();
            expect_disable_to_end_both_processes();
        } else {
            EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());
            EXPECT_EQ(host::wait_exit(parent), 0);
            EXPECT_EQ(host::run("woxd -C").out,
                      "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is not running.\n");
        }
        EXPECT_FALSE(files::exists(marker));
    }
}

// Where the instance's lock cannot be made, no instance could be told from a second one: none
// starts, and one that ran from before is still found and stopped.
TEST(ReverseMode, NoInstanceStartsWhereItsLockCannotBeMade)
{
    const std::string failed = "Failed to enable WOX Reverse Mode.  Please try again later.\n";
    const std::string not_running =
        "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is not running.\n";
    reverse::start_stations();
    // A plain file in place of the folder makes each path below it fail, for root too, whom
    // permissions would not hinder.
    host::write("/var/run/woxd", "");

    const host::Result first = host::run("woxd -E");
    EXPECT_EQ(first.out, failed);
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(mp::nvram("JVHVM6"), Bytes{1}); // stored before the start, as a later -E finds it
    for (const char* command : {"woxd -E", "woxd -R"}) {
        const host::Result again = host::run(command);
        // The end alone is compared, because -E may first report the mode that the first try
        // stored, while -R has no such line.
        EXPECT_THAT(again.out, testing::EndsWith(failed)) << command;
        EXPECT_EQ(again.status, 1) << command;
    }
    EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());
    EXPECT_EQ(host::run("woxd -C").out, not_running);
    EXPECT_EQ(host::run("woxd -D").out,
              "WOX Reverse Proxy Service is Not Running.\nDisabling WOX Reverse Mode...\n");

    // The folder goes while an instance runs.
    host::remove("/var/run/woxd");
    EXPECT_EQ(host::run("woxd -E").out, started);
    expect_one_whole_instance();
    // The lock file goes with the folder, so later commands cannot reach the running instance's
    // lock by its path. -C, -E and -D must recognise the instance all the same.
    host::remove("/var/run/woxd");
    host::write("/var/run/woxd", "");
    const host::Result shown = host::run("woxd -C");
    EXPECT_EQ(shown.out, "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is running.\n");
    const host::Result enabled = host::run("woxd -E");
    EXPECT_EQ(enabled.out, already_enabled + already_running);
    EXPECT_EQ(enabled.status, 0);
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
    expect_disable_to_end_both_processes();
    EXPECT_EQ(host::run("woxd -C").out,
              "WOX Reverse Mode is Disabled.\nWOX Reverse Proxy Service is not running.\n");
}

// Whether the process holds the start lock, as the kernel's table of locks shows it.
bool holds_start_lock(pid_t process)
{
    struct stat status {};
    // The file may not have been made yet; the answer is then false, so that a caller can poll
    // from before the command creates it.
    if (::stat("/var/run/woxd/reverse.start", &status) != 0)
        return false;
    // A line of /proc/locks has the pid, then the device in hexadecimal and the inode in decimal:
    // pid 812 with inode 1234 on device 8:1 gives " 812 08:01:1234". The leading space keeps 1812
    // from matching.
    const std::string lock = text::format(" %d %02x:%02x:%lu", process, major(status.st_dev),
                                          minor(status.st_dev), status.st_ino);
    return text::contains(host::read("/proc/locks"), lock);
}

// A command that was stopped while it held the start lock holds up the others for as long as a
// stop may take, and then they give up and say so.
TEST(ReverseMode, AStartThatWasStoppedHoldsUpOtherCommandsOnlyForAWhile)
{
    reverse::start_stations();
    const pid_t starter = host::spawn("woxd -E > /tmp/starter");
    // The stop signal has to fall between the taking and the release of the lock, so the test
    // polls the kernel's table instead of waiting for a fixed time.
    ASSERT_TRUE(host::eventually([starter] { return holds_start_lock(starter); }, 10s));
    ::kill(starter, SIGSTOP);

    const pid_t disable = host::spawn("woxd -D > /tmp/disabled");
    const pid_t run = host::spawn("woxd -R > /tmp/run");
    // The commands still wait after 35 s and have given up after 45 s. Each then reports its own
    // kind of failure with status 1.
    host::advance(35s);
    EXPECT_TRUE(host::run("kill -0 " + std::to_string(disable)).status == 0); // still waiting
    host::advance(10s);
    EXPECT_EQ(host::wait_exit(disable), 1);
    EXPECT_EQ(host::read("/tmp/disabled"),
              "Failed to stop WOX Reverse Proxy Service.  Please try again later.\n");
    EXPECT_EQ(host::wait_exit(run), 1);
    EXPECT_EQ(host::read("/tmp/run"),
              "Failed to enable WOX Reverse Mode.  Please try again later.\n");

    ::kill(starter, SIGCONT);
    // The commands that gave up must leave no trace: the start goes on to its normal answer, and
    // the -D among them does not stop the new instance.
    EXPECT_EQ(host::wait_exit(starter), 0);
    EXPECT_EQ(host::read("/tmp/starter"), started);
    expect_one_whole_instance();
    expect_disable_to_end_both_processes();
}

TEST(ReverseMode, AChildThatDiesIsReplacedAndYvkdFollowsTheNewOne)
{
    host::start();
    reverse::start();
    const std::vector<pid_t> processes = host::pids("woxd_rev");
    ASSERT_THAT(processes, SizeIs(2));
    ::kill(processes[1], SIGKILL);

    host::advance(20s);
    const std::vector<pid_t> now = host::pids("woxd_rev");
    ASSERT_THAT(now, SizeIs(2));
    // The parent lives on and forks the replacement, so its pid stays while the child's changes.
    EXPECT_EQ(now[0], processes[0]);
    EXPECT_NE(now[1], processes[1]);
    // It is forked while the parent holds its channel, which must not stay open with the child.
    const std::vector<std::string> channel = sockets_of(now[0]);
    ASSERT_THAT(channel, SizeIs(1));
    EXPECT_THAT(sockets_of(now[1]), Not(Contains(channel[0])));
    EXPECT_EQ(host::run("woxd -C").out,
              "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is running.\n");
    EXPECT_EQ(host::run("woxd -E").out, already_enabled + already_running);

    // Clears what the start has brought, so that the link trap is the first name seen below.
    reverse::take_traps();
    host::set("nic/vmnic0", "link", "down");
    // Each poll empties the stations, so what it finds is added up here and not lost between
    // polls.
    std::string names;
    EXPECT_TRUE(host::eventually(
        [&names] {
            names += reverse::take_names();
            return !names.empty();
        },
        5min));
    EXPECT_EQ(names, "18012");
    EXPECT_THAT(host::pids("woxd_rev"), SizeIs(2));
}

TEST(ReverseMode, AChildWhoseParentDiedEndsAndLeavesTheWayFree)
{
    reverse::start();
    ::kill(host::pids("woxd_rev").at(0), SIGKILL);
    // Nobody tells the child to stop. It has to notice the parent's death itself, and then clears
    // its marker, which a child killed with SIGKILL could not do.
    host::advance(5s);
    EXPECT_THAT(host::pids("woxd_rev"), IsEmpty());
    EXPECT_FALSE(files::exists(marker));
    EXPECT_EQ(host::run("woxd -C").out,
              "WOX Reverse Mode is Enabled.\nWOX Reverse Proxy Service is not running.\n");
    EXPECT_EQ(host::run("woxd -E").out, already_enabled + started);
    expect_one_whole_instance();
}

TEST(ReverseMode, PdusAreFramedByTheirHeaders)
{
    reverse::start();
    const Fd yvkd = connect_as_yvkd();
    // A whole PDU of another type, with payload length 0 at offset 16 and so nothing but a header.
    // It must be stepped over without a trap and without losing the PDU behind it.
    const std::string ping = sim::Packet().put8(0, 1).put8(1, 13).put32(16, 0).bytes;
    const std::string stream = notify(1) + ping + notify(2) + notify(3);
    // Nine bytes from the end lies inside notify(3): the first piece holds 1, the ping, 2 and the
    // beginning of 3, which has to be kept until the rest comes.
    const std::size_t cut = stream.size() - 9;

    send(yvkd, stream.substr(0, cut));
    send(yvkd, stream.substr(cut));
    EXPECT_EQ(reverse::take_names(), "1, 2, 3");
    send_in_carrier(stream.substr(0, cut));
    send_in_carrier(stream.substr(cut));
    EXPECT_EQ(reverse::take_names(), "1, 2, 3");
}

TEST(ReverseMode, WhatYvkdWroteBeforeLeavingIsSentAndItMayComeBack)
{
    reverse::start();
    const pid_t child = host::pids("woxd_rev").at(1);
    std::string burst; // more than one receive takes
    for (int i = 0; i < 60; ++i)
        burst += notify(i);
    ::kill(child, SIGSTOP);
    // The kernel completes the connection for the stopped child, so the 60 PDUs and the hang-up
    // both wait for it. It must read to the end of the data before it closes.
    send(connect_as_yvkd(), burst);
    ::kill(child, SIGCONT);
    EXPECT_THAT(reverse::take_traps(), SizeIs(60));

    // Checks both sides of the 30 s pause: no marker at 20 s, and one again at 32 s.
    host::advance(20s);
    EXPECT_FALSE(files::exists(marker));
    host::advance(12s);
    EXPECT_TRUE(files::exists(marker));
    send(connect_as_yvkd(), notify(1));
    EXPECT_EQ(reverse::take_names(), "1");
}

TEST(ReverseMode, ADamagedNotifyCostsNoOther)
{
    reverse::start();
    const std::string whole = notify(1, {{"1.2.1", "int 1"}, {"1.2.2", "'a long text'"}});
    // Takes the end off the second varbind and leaves the first whole, so a trap with 1.2.1 alone
    // can still be made.
    const std::string cut_off = whole.substr(0, whole.size() - 8);

    send_in_carrier("no AgentX header at all");
    send_in_carrier(sim::agentx_notify("")); // names no trap
    send_in_carrier(cut_off);
    // A new header arrives where the rest of the cut PDU was due. The cut one has to be sent with
    // what it has, and 2 after it in full.
    send_in_carrier(notify(2));
    send_in_carrier(cut_off);
    // No further carrier follows to end the second cut PDU, so the passing of time must do it.
    host::advance(15s);
    send(connect_as_yvkd(), cut_off);

    const std::vector<reverse::Trap> traps = reverse::take_traps();
    // The cut PDU comes three times and 2 once; the first two carriers give no trap.
    ASSERT_THAT(traps, SizeIs(4));
    EXPECT_EQ(traps[1].name, "2");
    for (const int i : {0, 2, 3})
        EXPECT_THAT(traps[i].varbinds, ElementsAre(snmp::Varbind{"1.2.1", "int 1"})) << i;
}

TEST(ReverseMode, AHostThatCannotNameItselfSendsTheAgentAddressZero)
{
    reverse::start();
    const std::string too_long(80, 'x'); // more than a host name may have
    // The bad names stand between good ones: the address found for esx01 must not be reused for
    // them, and esx02 must get the right one again.
    for (const auto& [name, address] : {std::pair<std::string, std::string>{"esx01", "192.0.2.20"},
                                        {too_long, "0.0.0.0"},
                                        {"", "0.0.0.0"},
                                        {"esx02", "192.0.2.20"}}) {
        host::set("uname", "nodename", name);
        send_in_carrier(notify(1));
        const std::vector<reverse::Trap> traps = reverse::take_traps();
        ASSERT_THAT(traps, SizeIs(1)) << name;
        EXPECT_EQ(traps[0].agent_address, address) << name;
    }
}

TEST(ReverseMode, TheCommunityIsASettingAndABadDestinationHindersNoOther)
{
    host::write("/tmp/woxd.text", "");
    host::edit(snmp_xml, "127.0.0.2@162 public", "198.51.100.1@162 hidden;@162");
    host::write(host::listing("localcli network ip interface ipv4 get"), "");
    reverse::start_stations();
    host::run("YVK_SNMP_COMMUNITY=hidden woxd -R");
    send_in_carrier(
        sim::agentx_notify(4'000'000'000, "1.3.6.1.6.3.1.1.5.1",
                           {{"1.3.6.1.6.3.18.1.4.0", "'hidden'"}, {"1.2.1", "hex 00 03"}}));

    const std::vector<reverse::Trap> traps = reverse::take_traps("127.0.0.3");
    ASSERT_THAT(traps, SizeIs(1));
    EXPECT_EQ(traps[0].name, "coldStart");
    EXPECT_EQ(traps[0].community, "hidden");
    EXPECT_EQ(traps[0].agent_address, "255.255.255.255");
    // Above 2147483647, so a time stamp that passed through a signed 32-bit number would come out
    // wrong.
    EXPECT_EQ(traps[0].time_stamp, 4'000'000'000);
    // The varbind with the community is taken out of the trap, whose own community field comes
    // from the setting.
    EXPECT_THAT(traps[0].varbinds, ElementsAre(snmp::Varbind{"1.2.1", "hex 00 03"}));
    EXPECT_THAT(host::syslog(),
                HasSubstr("woxd_rev: Sending trap [1.3.6.1.6.3.1.1.5.1] to dest [127.0.0.3] ..."));
    // The word stands in the settings, the environment and the notification, so each of these ways
    // into the log is covered.
    EXPECT_THAT(host::syslog(), Not(HasSubstr("hidden")));
}

} // namespace
