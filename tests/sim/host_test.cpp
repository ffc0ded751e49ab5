// The stand-in host itself, where a fault in it would mislead the other tests.
#include "common/util/fd.h"
#include "common/util/process.h"
#include "common/util/socket.h"
#include "sim/common/clock.h"
#include "sim/common/processes.h"
#include "support/host.h"
#include "support/mp.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

Fd open_device(int number)
{
    return Fd::open("/vmfs/devices/char/vmkdriver/zvmox-d0ccb" + std::to_string(number),
                    O_RDWR | O_EXCL);
}

TEST(StandInHost, TimePassesInOrderOfDeadlines)
{
    host::spawn("sh -c 'sleep 200; reboot; sleep 200; reboot'");
    host::spawn("sh -c 'sleep 300; poweroff'");

    host::advance(190s);
    EXPECT_THAT(host::take_commands(), IsEmpty());
    host::advance(220s);
    EXPECT_THAT(host::take_commands(), ElementsAre("reboot", "poweroff", "reboot"));
}

TEST(StandInHost, ClockDoesNotJumpWhileAnAnswerIsBeingWorkedOut)
{
    host::write("/tmp/ask.py", R"(
import select, subprocess
slow = subprocess.Popen("head -c 50000000 /dev/zero | md5sum", shell=True, stdout=subprocess.PIPE)
exit(0 if select.select([slow.stdout], [], [], 60)[0] else 1))");
    const pid_t asker = host::spawn("python /tmp/ask.py");
    host::advance(10min);
    EXPECT_EQ(host::wait_exit(asker), 0);
}

// Woken, a sleeper may wait long for a processor on a loaded machine, and looks much as it did
// while it slept. Here it has the lowest priority and our processor, so that it waits while we
// look.
TEST(StandInHost, ASleeperWokenSinceItWasSeenIsNotAtRestEvenBeforeItRuns)
{
    cpu_set_t ours;
    CPU_ZERO(&ours);
    CPU_SET(::sched_getcpu(), &ours);
    ASSERT_EQ(::sched_setaffinity(0, sizeof ours, &ours), 0);
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::setpriority(PRIO_PROCESS, 0, 19);
        std::signal(SIGUSR1, [](int /*signal*/) {});
        for (;;)
            ::pause();
    }

    // The host's own processes have their moments of work too.
    sim::RestWatch watch;
    for (int attempt = 0; attempt < 1000 && !watch.look(); ++attempt)
        sim::real_sleep(1ms);
    ASSERT_TRUE(std::ranges::any_of(watch.processes(), [sleeper](const sim::Process& process) {
        return process.pid == sleeper && process.sleeping();
    }));
    ASSERT_TRUE(watch.look());

    ::kill(sleeper, SIGUSR1);
    EXPECT_FALSE(watch.look());
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
}

TEST(StandInHost, AListingCommandPrintsItsFileRunsItsScriptOrFails)
{
    host::write(host::listing("localcli storage list"), "two\nlines\n");
    host::script("esxtop -b", "echo \"$0 $*\"; exit 3");

    const host::Result listed = host::run("/sbin/localcli storage /some/where/list");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "two\nlines\n");
    const host::Result ran = host::run("esxtop -b");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.out, host::listing("esxtop -b") + " -b\n");
    const host::Result missing = host::run("localcli storage gone");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_THAT(missing.err, testing::HasSubstr("localcli_storage_gone"));
    EXPECT_THAT(host::take_commands(), ElementsAre("localcli storage /some/where/list", "esxtop -b",
                                                   "localcli storage gone"));
}

// The NIC list shows each port's link as its file has it, and keeps the columns where they are.
TEST(StandInHost, TheNicListShowsEachPortsLink)
{
    const std::string file = host::listing("localcli network nic list");
    const std::string written = host::read(file);
    EXPECT_EQ(host::run("localcli network nic list").out, written);

    host::set("nic/vmnic0", "link", "down");
    host::set("nic/vmnic3", "link", "up");
    std::string shown = written;
    const std::string up_line =
        "vmnic0  0000:02:00.0  igb         Up            Up             1000";
    const std::string down_line =
        "vmnic3  0000:12:00.1  ixgben      Up            Down              0";
    ASSERT_NE(shown.find(up_line), std::string::npos);
    ASSERT_NE(shown.find(down_line), std::string::npos);
    shown.replace(shown.find(up_line), up_line.size(),
                  "vmnic0  0000:02:00.0  igb         Up            Down           1000");
    shown.replace(shown.find(down_line), down_line.size(),
                  "vmnic3  0000:12:00.1  ixgben      Up            Up                0");
    EXPECT_EQ(host::run("localcli network nic list").out, shown);

    // A list as the file has it is still that, whatever it holds.
    host::write(file, "Errors:\nCannot connect\n");
    EXPECT_EQ(host::run("localcli network nic list").out, "Errors:\nCannot connect\n");
}

TEST(StandInHost, FastClockCutsTheTestsOwnWaitsShort)
{
    const std::time_t start = std::time(nullptr);
    const host::FastClock clock;
    ::sleep(900);
    EXPECT_EQ(::poll(nullptr, 0, 900'000), 0);
    EXPECT_NEAR(clock.elapsed().count(), 1800, 30);
    EXPECT_NEAR(std::time(nullptr) - start, 1800, 30);
}

TEST(StandInHost, SignalEndsAWaitThatTheClockHasWoken)
{
    const pid_t sleeper = fork_session([] {
        catch_stop_signals();
        ::_exit(::sleep(3600) / 600);
    });
    host::advance(15min);
    EXPECT_EQ(host::stop(sleeper), 4);
}

TEST(StandInHost, DeviceHasOneHolderAndFailsAfterAReset)
{
    Fd held = open_device(3);
    ASSERT_TRUE(held);
    EXPECT_FALSE(open_device(3));
    EXPECT_TRUE(open_device(4));

    const std::string query = sim::Packet::with_header(8, 0xDEAD, 0x0032, 0).bytes;
    std::array<char, 4096> reply;
    EXPECT_EQ(::write(held.get(), query.data(), query.size()), 8);
    EXPECT_EQ(::ioctl(held.get(), 0x100, reply.data()), 276);

    mp::reset();
    EXPECT_TRUE(unix_socket::hung_up(held));
    EXPECT_EQ(::write(held.get(), query.data(), query.size()), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(::ioctl(held.get(), 0x100, reply.data()), -1);
    EXPECT_EQ(errno, ENODEV);

    held.reset();
    EXPECT_TRUE(open_device(3));
}

// What a descriptor's number was before, a channel or a socket, says nothing of what it is now.
TEST(StandInHost, ADescriptorsNumberTakenAgainIsWhatItIsNow)
{
    const std::string query = sim::Packet::with_header(8, 0xDEAD, 0x0032, 0).bytes;
    std::array<char, 4096> reply;
    std::array<int, 2> pair{};
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair.data()), 0);
        EXPECT_EQ(::write(pair[0], "x", 1), 1);
        EXPECT_EQ(::read(pair[1], reply.data(), reply.size()), 1);
        const int number = pair[0];
        ::close(pair[0]);
        ::close(pair[1]);

        Fd device = open_device(5);
        ASSERT_EQ(device.get(), number);
        EXPECT_EQ(::write(device.get(), query.data(), query.size()), 8);
        EXPECT_EQ(::ioctl(device.get(), 0x100, reply.data()), 276);
        device.reset();
    }
}

// A sub-agent's session on the socket that yvkd uses, written by hand.
class Session {
public:
    Session()
    {
        EXPECT_TRUE(unix_socket::connect(socket_, "/var/agentx/bmc"));
        send(pdu(1, 0, word(0) + oid(0, {}) + word(0)));
        sim::Packet opened{std::string(64, '\0')};
        EXPECT_GT(::read(socket_.get(), opened.bytes.data(), opened.bytes.size()), 0);
        id_ = opened.u32(4);
    }

    void send(const std::string& data)
    {
        EXPECT_TRUE(unix_socket::send_all(socket_, bytes::of_text(data)));
    }

    // One of a session that is not open is refused.
    std::string notify(unsigned specific, const std::string& octets, bool open = true) const
    {
        constexpr unsigned not_open = 0x7FFF;
        return pdu(12, open ? id_ : not_open,
                   word(6) + oid(6, {3, 1, 1, 4, 1, 0}) + oid(4, {1, 232, 0, specific}) + word(4) +
                       oid(2, {1, 1, 5, 0}) + word(octets.size()) + octets);
    }

    static std::string change(const char* group)
    {
        return sim::Packet::with_header(264, 0xDEAD, 0x0096, 13).put(8, group).bytes;
    }

private:
    static std::string pdu(unsigned type, unsigned session, const std::string& payload)
    {
        sim::Packet header;
        header.put8(0, 1).put8(1, type).put32(4, session).put32(16, payload.size());
        return header.bytes + payload;
    }
    static std::string oid(unsigned prefix, std::initializer_list<unsigned> arcs)
    {
        sim::Packet packet;
        packet.put32(0, prefix << 8 | arcs.size());
        for (const unsigned arc : arcs)
            packet.put32(packet.bytes.size(), arc);
        return packet.bytes;
    }
    static std::string word(unsigned value) { return sim::Packet().put32(0, value).bytes; }

    Fd socket_ = unix_socket::create();
    unsigned id_ = 0;
};

// A record is logged at once, while a notification takes the way through snmpd and snmptrapd.
TEST(StandInHost, EventsKeepTheOrderInWhichTheyWereSent)
{
    mp::attach();
    Session session;
    const std::string binary(40, '\1');
    session.send(Session::change("A") + session.notify(1, "text") + session.notify(2, binary) +
                 Session::change("B") + session.notify(3, ""));

    const mp::Events events = mp::take_events();
    EXPECT_EQ(events.names(), "change A, 1, 2, change B, 3");
    EXPECT_THAT(events.varbinds(1), ElementsAre(snmp::Varbind{"1.3.6.1.2.1.1.5.0", "'text'"}));
    EXPECT_EQ(snmp::octets(events.varbinds(2).at(0).value), binary);
    EXPECT_EQ(events.varbinds(3).at(0).value, "''");
    EXPECT_EQ(mp::take_events().names(), "");
}

// snmpd reads the connections of two sessions in an order of its own, and a Notify that it refuses
// comes to nothing. Which connection the processor reads first is its own choice too, so only each
// record's place before its notification, and each session's order, are certain.
TEST(StandInHost, EventsKeepTheOrderInWhichTheyWereSentOverTwoSessions)
{
    mp::attach();
    constexpr int count = 12;
    Session sessions[2];
    for (int i = 1; i <= count; ++i) {
        Session& session = sessions[i % 2];
        const std::string refused = i == 4 ? session.notify(99, "", /*open=*/false) : "";
        session.send(Session::change(("G" + std::to_string(i)).c_str()) + refused +
                     session.notify(i, ""));
    }

    const std::vector<mp::Event> events = mp::take_events().all;
    ASSERT_EQ(events.size(), 2u * count);
    int last_of_session[2] = {0, 0};
    for (std::size_t k = 0; k < events.size(); k += 2) {
        const int specific = std::stoi(events[k + 1].name);
        EXPECT_EQ(events[k].name, "change G" + events[k + 1].name);
        EXPECT_GT(specific, std::exchange(last_of_session[specific % 2], specific));
    }
}

} // namespace
