// woxd's forward instance: first with the test in yvkd's place, then on the whole road.

#include "common/util/files.h"
#include "common/util/socket.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>
#include <sys/socket.h>

using testing::Contains;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// PDU types as AgentX numbers them; pdu() puts them in the second byte of its header.
constexpr unsigned close_pdu = 2;
constexpr unsigned ping = 13;
constexpr unsigned response = 18;

// Both are whole packets in hex, low byte first: size 12, sequence number 0, command 0x0093,
// service 0x000d and two more words. They differ in the word at offset 8 alone, 1 in the HELLO and
// 2 in the BYE.
const std::string hello = "0c00000093000d0001000400";
const std::string bye = "0c00000093000d0002000400";

// Its session ID has the record's command where a channel header would.
std::string pdu(unsigned type, std::size_t size)
{
    // The size includes the 20 bytes of the AgentX header, so it must be at least 20, or the
    // payload length at offset 16 wraps round. pdu(ping, 32) announces 12 bytes of payload, which
    // are zeros.
    sim::Packet packet{std::string(size, '\0')};
    return packet.put8(0, 1).put8(1, type).put32(4, 0x0096).put32(16, size - 20).bytes;
}

std::string record(unsigned seqno)
{
    // The sequence number given here does not survive the relay, which writes its own at offset 2.
    // A test that compares bytes has to put the old one back.
    return sim::Packet::with_header(264, seqno, 0x0096, 13).put(8, "QVRIDE").bytes;
}

bool ran(const std::string& command)
{
    // Looking takes the commands away: a second call sees only what ran since the first.
    return std::ranges::count(host::take_commands(), command) > 0;
}

class Relay : public testing::Test {
protected:
    // Leaves in greeting what was sent within the first second. A woxd that already runs is kept,
    // so a test can connect repeatedly, but what woxd must find at its start has to be there
    // before the first call.
    void connect()
    {
        if (host::pids("woxd").empty())
            host::start_woxd();
        connection = unix_socket::create();
        ASSERT_TRUE(unix_socket::connect(connection, "/var/agentx/bmc"));
        host::advance(1s);
        greeting = mp::take_packets();
    }

    void write(const std::string& data)
    {
        ASSERT_TRUE(unix_socket::send_all(connection, bytes::of_text(data)));
    }

    std::string received()
    {
        host::settle();
        std::string data(8192, '\0');
        // recv returns -1 when nothing waits and 0 after a hang-up. Both end as an empty string
        // here, so an empty result does not show that the connection still stands.
        data.resize(std::max(0L, ::recv(connection.get(), data.data(), data.size(), MSG_DONTWAIT)));
        return data;
    }

    // "command/sequence number/size" of each packet since the last look.
    static std::vector<std::string> sent()
    {
        // The packets are taken as well as listed, so some tests call this merely to drop a BYE
        // before they connect again.
        host::advance(1s);
        std::vector<std::string> summaries;
        for (const mp::Packet& packet : mp::take_packets())
            summaries.push_back(
                text::format("%04x/%u/%zu", packet.cmdno(), packet.seqno(), packet.bytes.size()));
        return summaries;
    }

    Fd connection;
    std::vector<mp::Packet> greeting;
};

TEST_F(Relay, GreetsOnTheHighestFreeDeviceAndEndsBehindAClose)
{
    host::set("channel", "taken", "15");
    connect();
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0].device, 14);
    EXPECT_EQ(sim::to_hex(greeting[0].bytes), hello);

    mp::freeze_master();
    write(pdu(close_pdu, 24));
    host::advance(1s);
    const auto packets = mp::take_packets();
    ASSERT_EQ(packets.size(), 2u);
    // A carrier has 16 bytes of header: with the PDU's 24 that is 40, filled up to the next
    // multiple of 16, which is 48. Offset 12 keeps the true length, 24.
    EXPECT_EQ(packets[0].bytes, sim::Packet::with_header(48, 1, 0x0094, 13)
                                    .put32(12, 24)
                                    .put(16, pdu(close_pdu, 24))
                                    .bytes);
    EXPECT_EQ(sim::to_hex(packets[1].bytes), bye);
    // The woxd that listens is left; the relay for this connection has ended.
    EXPECT_EQ(host::pids("woxd").size(), 1u);
}

TEST_F(Relay, ARefusedHelloIsRepeatedOnceUnderService0)
{
    host::set("channel", "refused_hellos", 1);
    connect();
    write(pdu(ping, 20));
    host::settle();
    // The service that the repeated HELLO got through with stays in use, so the ping's carrier has
    // 0 too.
    EXPECT_EQ(greeting.at(1).svc(), 0u);
    EXPECT_EQ(mp::take_packets().at(0).svc(), 0u);

    connection.reset();
    // Takes the first connection's BYE away, which would otherwise be counted in the next
    // greeting.
    sent();
    host::set("channel", "refused_hellos", 2);
    connect();
    EXPECT_EQ(greeting.size(), 2u) << "no BYE";
    EXPECT_TRUE(unix_socket::hung_up(connection));
    EXPECT_THAT(host::syslog(), HasSubstr(" no Mox HELLO. Exit woxd."));
}

TEST_F(Relay, OnlyAMissingDeviceAtTheHelloIsAResetToWaitFor)
{
    const auto resets = [] {
        const std::string log = host::syslog();
        return std::ranges::count_if(text::lines(log), [](std::string_view line) {
            return line.ends_with("Detected Mox Reset.");
        });
    };
    // Both errors lose the first HELLO. About 26 seconds after connecting neither case has sent
    // another. At about 41 seconds EIO has sent its second, while ENODEV still pauses for the
    // reset and sends only within the 90 seconds after that.
    for (const int error : {EIO, ENODEV}) {
        SCOPED_TRACE(error);
        const auto resets_before = resets();
        host::set("channel", "error", error);
        host::set("channel", "failing_writes", 1);
        connect();
        // Nothing answers the HELLO that was not written: the second, under service 0, comes
        // after the wait for that answer, and after a reset's pause too.
        host::advance(25s);
        EXPECT_THAT(mp::take_packets(), IsEmpty());
        host::advance(15s);
        EXPECT_EQ(mp::take_packets().empty(), error == ENODEV);
        host::advance(90s);
        if (error == ENODEV) {
            EXPECT_THAT(mp::take_packets(), Not(IsEmpty()));
        }
        // The bool counts as a number: one new reset line for ENODEV, none for EIO.
        EXPECT_EQ(resets() - resets_before, error == ENODEV);
        connection.reset();
        sent();
    }
}

TEST_F(Relay, AHelloIsJudgedByItsReplysSequenceNumber)
{
    mp::spoil_replies(1, "8:07");
    connect();
    EXPECT_THAT(host::syslog(), HasSubstr("BMC Proxy Connected."));

    // Offset 2 is where a packet header holds its sequence number. A reply that is wrong there
    // counts as no reply, so the wait runs on: not over after 16 seconds, over after 26.
    mp::spoil_replies(1, "2:05");
    connect();
    host::advance(15s);
    EXPECT_THAT(host::syslog(), Not(HasSubstr("Timed out")));
    host::advance(10s);
    EXPECT_THAT(host::syslog(), HasSubstr("Failed: Timed out waiting for SNMP_HELLO response"));
}

TEST_F(Relay, RecordsAndPdusAreToldApartHoweverTheyArrive)
{
    connect();
    mp::freeze_master();
    const std::string stream = record(0xDEAD) + pdu(ping, 20) + pdu(ping, 32) + record(0xDEAD) +
                               pdu(response, 4100) + record(0xDEAD);
    // The cut falls between messages: 264 + 20 + 32 + 264 = 580. The two pings share one carrier,
    // 16 + 52 = 68, filled up to 80, while each record travels as a packet of its own.
    write(stream.substr(0, 580));
    EXPECT_THAT(sent(), ElementsAre("0096/1/264", "0094/2/80", "0096/3/264"));
    write(stream.substr(580));
    // The PDU of 4100 bytes is split: 4096 - 16 = 4080 bytes go in the first carrier and the other
    // 20 in a second, 36 filled up to 48. Both have the command 0x8094 in place of 0x0094.
    EXPECT_THAT(sent(), ElementsAre("8094/4/4096", "8094/5/48", "0096/6/264"));

    // Pieces of 7 bytes cut through every header in the stream, the last of which to be cut so,
    // the large PDU's, ends at 600. Beyond that, pieces of 1000 bytes do for its payload and the
    // last record.
    for (std::size_t offset = 0; offset < stream.size(); offset += offset < 620 ? 7 : 1000) {
        write(stream.substr(offset, offset < 620 ? 7 : 1000));
        host::settle();
    }
    std::string rebuilt;
    unsigned seqno = 6;
    // How the bytes are shared out among carriers depends on timing, so the stream is put together
    // again: records with their old sequence number, carriers without header and filling. The
    // numbers must run on from 6 without a gap.
    for (mp::Packet& packet : mp::take_packets()) {
        EXPECT_EQ(packet.seqno(), ++seqno);
        rebuilt += packet.cmdno() == 0x0096 ? packet.put16(2, 0xDEAD).bytes
                                            : packet.slice(16, packet.u32(12));
    }
    EXPECT_EQ(rebuilt, stream);
}

TEST_F(Relay, WhatCameBeforeAHangUpIsPassedOnThroughABusyDevice)
{
    for (const int direction : {SHUT_WR, SHUT_RDWR}) {
        connect();
        host::set("channel", "busy_writes", 3);
        write(record(0xDEAD) + pdu(ping, 20));
        ::shutdown(connection.get(), direction);
        // The device is busy for three writes, yet nothing is lost or reordered, and the BYE comes
        // last. The sequence numbers start at 1 again with each connection.
        EXPECT_THAT(sent(), ElementsAre("0096/1/264", "0094/2/48", "0093/0/12"));
        EXPECT_EQ(host::pids("woxd").size(), 1u);
    }
}

TEST_F(Relay, AStreamOutOfStepEndsTheConnection)
{
    connect();
    write("neither a PDU nor a record");
    // Nothing of the text is passed on; the BYE is all that is sent.
    EXPECT_THAT(sent(), ElementsAre("0093/0/12"));
    EXPECT_TRUE(unix_socket::hung_up(connection));
}

TEST_F(Relay, OnlySoundCarriersReachTheConnection)
{
    connect();
    const auto carrier = [](unsigned cmdno, unsigned length) {
        return sim::Packet::with_header(20, 1, cmdno, 13).put32(12, length).put(16, "data");
    };
    // Each of these five has one reason to be dropped: a size of 21 where 20 bytes came, an error
    // code of 5 at offset 8, two commands that carry no PDU, and an event log request without
    // text.
    mp::send(carrier(0x0094, 4).put16(0, 21));
    mp::send(carrier(0x8094, 4).put32(8, 5));
    mp::send(carrier(0x8096, 4));
    mp::send(carrier(0x8093, 4));
    mp::send(sim::Packet::with_header(16, 1, 0x0095, 13));
    EXPECT_EQ(received(), "");
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_THAT(host::syslog(), ContainsRegex("errno is \\[0xb\\].*errno is \\[0x5\\]"));

    // The length at offset 12 is cut to what the packet holds: 2 gives "da", and 0xFFFFFFFF gives
    // the four bytes present, "data".
    mp::send(carrier(0x0094, 2));
    mp::send(carrier(0x8094, 0xFFFFFFFF));
    EXPECT_EQ(received(), "dadata");
}

TEST_F(Relay, AnEventLogTextReachesSyslogAndIsAnswered)
{
    connect();
    mp::log_event("Fan 3 is at 0%s");
    // The text claims 5000 bytes but has 4, and just those are logged. The answer is numbered 1,
    // not after the request's 9. In the first text, %s must come out as it is, not be taken as a
    // format.
    mp::send(sim::Packet::with_header(20, 9, 0x0095, 13).put16(8, 5000).put(16, "long"));
    EXPECT_THAT(host::syslog(), ContainsRegex("user.alert woxd[^ ]*: Fan 3 is at 0%s\n.*: long\n"));
    EXPECT_THAT(sent(), ElementsAre("8095/0/16", "8095/1/16"));
    EXPECT_EQ(received(), "");
}

TEST_F(Relay, ARebootRunsAfterItsDelayEvenWhenTheRelayHasGone)
{
    connect();
    mp::send(sim::Packet::with_header(24, 41, 0x0195, 13)
                 .put32(8, 1)
                 .put32(12, 112)
                 .put(16, "an error"));
    // Unlike an event log answer, this one is numbered after its request: 41 + 1.
    EXPECT_THAT(sent(), ElementsAre("8195/42/12"));

    // The timer holds neither the connection nor the channel.
    host::stop(host::pids("woxd").at(1), SIGKILL);
    EXPECT_TRUE(unix_socket::hung_up(connection));
    connect();
    EXPECT_EQ(greeting.at(0).device, 15);

    // With the second in sent() and the one in connect(), about 102 of the 112 seconds are over
    // here, and about 122 after the next step.
    host::advance(100s);
    EXPECT_FALSE(ran("reboot"));
    host::advance(20s);
    EXPECT_TRUE(ran("reboot"));
    EXPECT_THAT(host::syslog(), ContainsRegex("System will reboot in 112 seconds due to an error..*"
                                              "The host is being rebooted due to an error."));
}

TEST_F(Relay, AnAbortReachesTheTimersOfEveryRelay)
{
    connect();
    // Taken before a timer is started, while the last process is sure to be the relay.
    const pid_t first_relay = host::pids("woxd").back();
    mp::reboot(112, "an error");
    host::stop(first_relay, SIGKILL);
    connect(); // as yvkd does, through a new relay
    const pid_t relay = host::pids("woxd").back();
    mp::power_off(200, "heat");
    // A file that names a process which holds no timer, as a killed timer's id may come to.
    host::write("/var/run/woxd/timer." + std::to_string(relay), "");

    mp::abort_shutdown("a mistake");
    host::advance(5min);
    EXPECT_THAT(host::take_commands(), IsEmpty());
    // One line for each real timer, the first relay's and the second's; the made-up file adds
    // none, but is removed with the others.
    EXPECT_EQ(host::run("grep -c 'Terminating Shutdown timer' /var/log/syslog").out, "2\n");
    EXPECT_THAT(host::pids("woxd"), Contains(relay));
    EXPECT_EQ(host::run("ls /var/run/woxd").out, "");
}

TEST_F(Relay, AnAbortCancelsEveryTimerThatStillRuns)
{
    connect();
    // This delay is negative as a signed 32-bit number, so the host is powered off at once. Taking
    // that command here lets the later check for no commands speak for the two timers alone.
    mp::power_off(0x80000000, "heat");
    EXPECT_THAT(host::take_commands(), ElementsAre("poweroff"));

    mp::reboot(60, "one");
    mp::power_off(90, "two");
    mp::abort_shutdown("both");
    host::advance(5min);
    EXPECT_THAT(host::take_commands(), IsEmpty());
    EXPECT_EQ(host::run("grep -c 'Terminating Shutdown timer' /var/log/syslog").out, "2\n");
}

TEST_F(Relay, MarkersSwitchTheDebugOutputOn)
{
    for (const char* marker : {"/tmp/woxd.text", "/tmp/wrdx.text", "/tmp/agentx.text"})
        host::write(marker, "");
    connect();
    // Only 36 of the 400 bytes are sent, which the debug output shows as 32 + 4.
    write(pdu(ping, 400).substr(0, 36));
    EXPECT_THAT(host::syslog(), HasSubstr(" pktsize = 12, seqno = 0, cmdno = 93, svc = d"));
    EXPECT_THAT(host::syslog(), HasSubstr("size of buf is [36], count1 [32], count2 [4]"));
}

TEST(Woxd, CreatesTheSocketDirectoryBehindALink)
{
    // The directory has to go first, or ln would put the link inside it. The link's target is not
    // there yet: woxd has to make it.
    host::run("rmdir /var/agentx && ln -s /tmp/ramdisk /var/agentx");
    EXPECT_EQ(host::run("woxd -X").status, 0);
    host::settle();
    EXPECT_EQ(host::run("stat -c %a /tmp/ramdisk").out, "700\n");
    EXPECT_TRUE(files::exists("/tmp/ramdisk/bmc"));
}

TEST(Woxd, AnUnreadableModeIsNotTakenForDisabled)
{
    const host::FastClock clock;
    // With every device taken, the mode cannot be asked for. The command must still try to disable
    // it and report the failure, not claim success.
    host::set("channel", "taken", "all");
    EXPECT_EQ(host::run("woxd -D").out,
              "WOX Reverse Proxy Service is Not Running.\n"
              "Disabling WOX Reverse Mode...\n"
              "Failed to disable WOX Reverse Mode.  Please try again later.\n");
}

TEST(WholeRoad, AnAnswerLargerThanACarrierArrivesWhole)
{
    host::start();
    const std::string health = snmp::enterprise("11.2.10.7");
    std::string names;
    for (int i = 0; i < 30; ++i)
        names += " " + health;

    // One repetition for each of 30 names gives 30 lines of output.
    const host::Result bulk = host::run("snmpbulkget -v2c -c public -On -Cr1 127.0.0.1" + names);
    EXPECT_EQ(text::lines(bulk.out).size(), 30u) << bulk.err;
    EXPECT_EQ(snmp::get_all(std::vector(30, health + ".0")),
              snmp::Varbinds(30, {health + ".0", snmp::get(health + ".0")}));
    // A packet of 4096 bytes is the largest carrier, which shows that an answer really was split
    // on its way.
    EXPECT_THAT(mp::take_packets(), Contains(testing::Truly([](const mp::Packet& p) {
                    return p.bytes.size() == 4096;
                })));
}

TEST(WholeRoad, RecoversFromAKilledRelayAndFromAReset)
{
    host::start();
    const pid_t yvkd = host::pid("yvkd");
    const snmp::Varbinds before = snmp::walk(snmp::enterprise("11.2.2"));

    host::stop(host::pids("woxd").at(1), SIGKILL);
    host::advance(20s);
    EXPECT_EQ(snmp::walk(snmp::enterprise("11.2.2")), before);

    mp::reset();
    host::advance(2min);
    EXPECT_THAT(host::syslog(), HasSubstr("Detected Mox Reset."));
    EXPECT_EQ(snmp::walk(snmp::enterprise("11.2.2")), before);
    // The same process as before: yvkd connected again by itself and was not restarted.
    EXPECT_EQ(host::pid("yvkd"), yvkd);
}

} // namespace
