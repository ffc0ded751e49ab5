// yvkd's AgentX session, and the copies of its notifications.

#include "common/channel/agentx.h"
#include "common/util/socket.h"
#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>
#include <sys/socket.h>

#include <functional>
#include <set>

using testing::Contains;
using testing::HasSubstr;

namespace {

// The type octet of an AgentX Notify, the second octet of the PDU header.
constexpr std::uint8_t notify_pdu = 12;

// Compared as a whole line, so a change of timeout, id or description fails the tests that count
// Opens. The id is also the enterprise that the coldStart must name.
const std::string open_pdu = "host Open timeout=120 id=1.3.6.1.4.1.232.11.2.2.4.0.25 "
                             "description=YVK VMware AgentX sub-agent";

// A subtree registered twice is there twice.
std::multiset<std::string> registrations(const std::vector<std::string>& pdus)
{
    // Keeps the whole line as the key, so two sessions compare equal only if each subtree was
    // registered equally often; the order of the Registers does not matter.
    std::multiset<std::string> found;
    for (const std::string& pdu : pdus)
        if (pdu.starts_with("host Register"))
            found.insert(pdu);
    return found;
}

bool serves()
{
    // One scalar with a fixed value stands for the whole road. It says nothing about the other
    // subtrees, which is why some tests also wait or compare the tree.
    return snmp::get(snmp::enterprise("11.1.2.0")) == "int 35";
}

std::size_t lines_with(std::string_view piece)
{
    // Counts over the whole log, not since the last call, so a test that provokes a message more
    // than once has to compare with an earlier count.
    const std::string log = host::syslog();
    return std::ranges::count_if(text::lines(log),
                                 [&](auto line) { return text::contains(line, piece); });
}

// What the master serves: the names alone, since values move.
std::set<std::string> tree()
{
    std::set<std::string> names;
    for (const snmp::Varbind& varbind : snmp::walk("1.3.6.1"))
        names.insert(varbind.oid);
    return names;
}

// Lets the host's time pass, five seconds at a time, until the master serves all of `whole` again.
bool whole_again_within(const std::set<std::string>& whole, std::chrono::seconds limit)
{
    // The limit is inclusive: with 1min the tree is checked at 0, 5, ... 60 s, 13 times. The cheap
    // serves() comes first and spares a walk while nothing answers. A name too many fails the
    // comparison just as a missing one does.
    for (auto waited = 0s; waited <= limit; waited += 5s) {
        if (serves() && tree() == whole)
            return true;
        host::advance(5s);
    }
    return false;
}

void refuse_register(const std::string& subtree, int times, int error)
{
    // As used below, a count of -1 refuses until further notice, 0 ends that, and error 0 leaves
    // the Register without any answer.
    mp::command({"refuse-register", subtree, std::to_string(times), std::to_string(error)});
}

// Keeps what yvkd sent on its first session as the measure for later ones. A test has to fill
// first_session before it calls expect_a_new_session_like_the_first().
class Link : public testing::Test {
protected:
    void start_attached()
    {
        mp::attach();
        EXPECT_EQ(host::start_yvkd(), "coldStart");
        // Taking the PDUs also clears them away, so the next take shows what was sent after this
        // point.
        first_session = mp::take_agentx();
    }

    // One Open, each of the first session's subtrees registered once more, and none refused.
    void expect_a_new_session_like_the_first()
    {
        const auto session = mp::take_agentx();
        EXPECT_EQ(std::ranges::count(session, open_pdu), 1);
        EXPECT_EQ(registrations(session), registrations(first_session));
        // Looks at the whole log, so this helper does not suit a test in which the master refuses
        // a Register.
        EXPECT_EQ(lines_with("registering pdu failed"), 0u);
        EXPECT_TRUE(serves());
    }

    std::vector<std::string> first_session;
};

TEST_F(Link, OpensWithOurIdentityAndPingsEvery15Seconds)
{
    start_attached();
    EXPECT_EQ(first_session.at(0), open_pdu);
    host::advance(150s);
    // 150 s at one Ping per 15 s makes 10; where the window falls between two Pings can shift the
    // count by one.
    EXPECT_NEAR(std::ranges::count(mp::take_agentx(), "host Ping"), 10, 1);
}

TEST_F(Link, TheColdStartNamesOurSystemAsTheOpenDoes)
{
    start_attached();
    const std::string notifications = host::read("mp/notifications");
    // snmpTrapOID.0 with the value coldStart; the next check is for snmpTrapEnterprise.0.
    EXPECT_THAT(notifications, HasSubstr("1.3.6.1.6.3.1.1.4.1.0 oid 1.3.6.1.6.3.1.1.5.1"));
    EXPECT_THAT(notifications,
                HasSubstr("1.3.6.1.6.3.1.1.4.3.0 oid 1.3.6.1.4.1.232.11.2.2.4.0.25"));
}

TEST_F(Link, ComesBackAfterTheMasterWasRestarted)
{
    start_attached();
    mp::kill_master();
    mp::start_master();
    // Just over one period of 15 s, so one attempt to connect falls within it.
    host::advance(17s);
    expect_a_new_session_like_the_first();
}

TEST_F(Link, ComesBackAfterTheMasterStoppedAnswering)
{
    start_attached();
    mp::freeze_master();
    host::advance(30s);
    EXPECT_THAT(host::syslog(), HasSubstr("AgentX master agent failed to respond to ping."));
    // Reason 4 is reasonTimeouts. The take also clears the old session's PDUs, so the one Open
    // expected below has to come after the thaw.
    EXPECT_THAT(mp::take_agentx(), Contains("host Close reason=4"));
    mp::thaw_master();
    host::advance(30s);
    expect_a_new_session_like_the_first();
}

// Also where a scalar group encloses a table of its own, as the interfaces group does.
TEST_F(Link, ComesBackAfterTheRelayWasKilledOrTheProcessorReset)
{
    const struct {
        const char* name;
        // The relay is the second woxd process; at() throws if there is none.
        std::function<void()> drop;
    } losses[] = {
        {"relay killed", [] { host::stop(host::pids("woxd").at(1), SIGKILL); }},
        {"processor reset", [] { mp::reset(); }},
    };
    host::start();
    first_session = mp::take_agentx();
    // Makes sure that the interfaces group is registered as a subtree of its own, or the losses
    // below would not cover the case of an enclosed table.
    ASSERT_EQ(registrations(first_session).count("host Register 1.3.6.1.2.1.2"), 1u);
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        loss.drop();
        ASSERT_TRUE(host::eventually(serves, 3min));
        // serves() is true as soon as one subtree is back; the others get this time to be
        // registered before the sessions are compared.
        host::advance(20s);
        expect_a_new_session_like_the_first();
        host::advance(150s);
        // Also shows that the old session is gone: two that both ping would come to about 20.
        EXPECT_NEAR(std::ranges::count(mp::take_agentx(), "host Ping"), 10, 1);
    }
    // Announced once, on the last session.
    host::set("nic/vmnic0", "link", "down");
    EXPECT_EQ(mp::events_after(2min).names(), "change QVRNIC,MIB-II, 18012");
}

// A relay that stops for longer than a ping may wait leaves its session at the master, holding
// every subtree, until it runs again; a Register that the master refuses meanwhile is sent again.
TEST_F(Link, ComesBackWholeWhenTheMasterRefusedRegistrationsForAWhile)
{
    constexpr int duplicate_registration = 263;
    constexpr int no_answer = 0;
    const std::string interfaces = "1.3.6.1.2.1.2";
    const auto relay = [] { return host::pids("woxd").at(1); };
    const auto kill_relay = [&] { host::stop(relay(), SIGKILL); };
    // Each poll takes the PDUs sent since the last one, so a Register is seen once and one from
    // before the loss must have been cleared away first.
    const auto register_sent = [&] {
        return std::ranges::count(mp::take_agentx(), "host Register " + interfaces) > 0;
    };
    const auto stall_relay = [&](std::chrono::seconds duration) {
        // Copies its captures, because duration is gone by the time the returned function runs.
        return [=] {
            // Looked up once, so that the process that is continued is the one that was stopped.
            const pid_t child = relay();
            ::kill(child, SIGSTOP);
            host::advance(duration);
            ::kill(child, SIGCONT);
        };
    };
    const struct {
        const char* name;
        std::function<void()> loss;
    } losses[] = {
        {"relay stopped for 40 s", stall_relay(40s)},
        {"relay stopped for 5 min", stall_relay(5min)},
        {"relay killed while a Register is under way",
         [&] {
             // Set before the kill, so that it is in force when the new session sends its
             // Register. With no answer that Register stays pending, and the second kill hits
             // while it is under way.
             refuse_register(interfaces, 1, no_answer);
             kill_relay();
             ASSERT_TRUE(host::eventually(register_sent, 20s));
             kill_relay();
         }},
        {"a Register never answered",
         [&] {
             refuse_register(interfaces, 1, no_answer);
             kill_relay();
             // A failed ASSERT leaves only this lambda; the loop below still goes on to its own
             // checks. Unlike in the case above, the relay stays up, so yvkd itself has to get
             // past the silence.
             ASSERT_TRUE(host::eventually(register_sent, 20s));
         }},
        {"one Register refused once",
         [&] {
             refuse_register(interfaces, 1, duplicate_registration);
             kill_relay();
         }},
        {"one Register refused for 3 min",
         [&] {
             // Refused until the call with 0 at the end: 30 s and then 150 s make the 3 min.
             refuse_register(interfaces, -1, duplicate_registration);
             kill_relay();
             host::advance(30s);
             EXPECT_FALSE(tree().contains(interfaces + ".1.0"));
             // The session passes on what changes meanwhile.
             mp::take_events();
             // Uses vmnic1, since the loop below keeps track of the state of vmnic0. The link goes
             // up again afterwards, and the loop discards events before its own link change.
             host::set("nic/vmnic1", "link", "down");
             EXPECT_EQ(mp::events_after(150s).names(), "change QVRNIC,MIB-II, 18012");
             host::set("nic/vmnic1", "link", "up");
             EXPECT_FALSE(tree().contains(interfaces + ".1.0"));
             refuse_register(interfaces, 0, duplicate_registration);
         }},
    };

    host::start();
    // Taken before the first loss, as the measure for all the rounds, which share one running
    // host.
    const std::set<std::string> whole = tree();
    ASSERT_TRUE(whole.contains(interfaces + ".1.0"));
    // Flipped in each round, so that the link really changes and an event is due: the first round
    // sets it down and expects 18012, the second sets it up and expects 18011.
    bool link_up = true;
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        // Clears the Registers of the round before, which register_sent would otherwise take for
        // new ones.
        mp::take_agentx();
        const std::size_t errors = lines_with("registering pdu failed");
        loss.loss();
        ASSERT_TRUE(whole_again_within(whole, 1min));
        // No error again and again while the master refused; the first refusal is worth a line.
        host::advance(2min);
        // Relative to the count before the loss, because the log still holds the lines of earlier
        // rounds.
        EXPECT_LE(lines_with("registering pdu failed"), errors + 1);

        mp::take_events();
        link_up = !link_up;
        host::set("nic/vmnic0", "link", link_up ? "up" : "down");
        EXPECT_EQ(mp::events_after(3min).names(),
                  link_up ? "change QVRNIC,MIB-II, 18011" : "change QVRNIC,MIB-II, 18012");
        EXPECT_TRUE(serves());
    }
}

TEST_F(Link, StartsWithoutAMasterAndRegistersLater)
{
    // yvkd has to start successfully with no woxd running; the connection is made by a later
    // attempt.
    ASSERT_EQ(host::run("yvkd").status, 0);
    host::advance(20s);
    EXPECT_THAT(host::syslog(),
                HasSubstr("Failed to connect to the agentx master agent (/var/agentx/bmc)"));
    host::start_woxd();
    host::advance(17s);
    EXPECT_TRUE(serves());
    EXPECT_EQ(lines_with("registering pdu failed"), 0u);
    // The coldStart of the start without a master is not made up for once the session opens.
    EXPECT_EQ(mp::take_events().names(), "");
}

TEST_F(Link, SendsARegisterThatTheMasterRefusedAtTheFirstOpenAgain)
{
    const std::string interface_count = "1.3.6.1.2.1.2.1.0";
    host::start_woxd();
    // Has to be in place before yvkd starts, as the first Open is followed by the Registers at
    // once.
    refuse_register("1.3.6.1.2.1.2", 1, 263);
    ASSERT_EQ(host::run("yvkd").status, 0);
    host::advance(20s);
    EXPECT_EQ(mp::take_events().names(), "coldStart"); // on the session, refused or not
    EXPECT_TRUE(serves());
    EXPECT_THAT(snmp::get(interface_count), testing::StartsWith("int "));
    EXPECT_EQ(lines_with("registering pdu failed: 263!"), 1u);
    const auto session = mp::take_agentx();
    // The refused Register and its repeat. The single Open below shows that the repeat went out on
    // the same session.
    EXPECT_EQ(std::ranges::count(session, "host Register 1.3.6.1.2.1.2"), 2);
    EXPECT_EQ(std::ranges::count(session, open_pdu), 1);
}

TEST_F(Link, ARelayThatKeepsHangingUpIsTriedOnlyOnceAPeriod)
{
    host::set("channel", "taken", "all");
    host::start_woxd();
    ASSERT_EQ(host::run("yvkd").status, 0);
    host::advance(150s);
    // One attempt at the start and one per 15 s make 1 + 150 / 15 = 11.
    EXPECT_NEAR(lines_with("Failed bmc_init(). Exit woxd."), 11, 2);

    host::set("channel", "taken", "");
    host::advance(1min);
    EXPECT_TRUE(serves());
    EXPECT_EQ(lines_with("re-opened"), 0u);
}

TEST_F(Link, ASetFailsItsTestAtTheFirstVariableAndTheRestOfItFindsNothingToDo)
{
    host::start();
    // The command number 0x0094 of the master's carrier with its top bit set.
    constexpr unsigned carrier_reply = 0x8094; // the carrier that answers the master's
    constexpr unsigned response = 18;
    struct Answer {
        unsigned error;
        unsigned index;
        bool operator==(const Answer&) const = default;
    };
    // A PDU without varbinds, in a carrier; the responses that come back.
    const auto answers = [&](unsigned type) {
        mp::take_packets();
        // The carrier holds the length of its content at 12 and the content from 16. Here that is
        // a bare AgentX header of 20 octets, with version 1 at 16 and the PDU type at 17.
        mp::send(
            sim::Packet::with_header(48, 1, 0x0094, 13).put32(12, 20).put8(16, 1).put8(17, type));
        host::settle();
        std::vector<Answer> found;
        // In a Response, 4 octets of sysUpTime follow the 20 of the header, so the error is at 24
        // and the index at 26, both counted from the start of the PDU at 16.
        for (const mp::Packet& packet : mp::take_packets())
            if (packet.cmdno() == carrier_reply && packet.u8(17) == response)
                found.push_back({packet.u16(16 + 24), packet.u16(16 + 26)});
        return found;
    };
    const struct {
        unsigned type;
        std::vector<Answer> expected;
    } cases[] = {
        {5, {{0, 0}}},  // Get
        {8, {{17, 1}}}, // TestSet: notWritable, at the first varbind
        {9, {{0, 0}}},  // CommitSet
        {10, {{0, 0}}}, // UndoSet
        {11, {}},       // CleanupSet is never answered
    };
    for (const auto& test : cases) {
        const std::vector<Answer> found = answers(test.type);
        // Does not end the test, so the loop below runs to the shorter of the two lists and never
        // reads past either.
        EXPECT_EQ(found.size(), test.expected.size()) << test.type;
        for (std::size_t i = 0; i < std::min(found.size(), test.expected.size()); ++i)
            EXPECT_TRUE(found[i] == test.expected[i])
                << test.type << ": error " << found[i].error << " index " << found[i].index;
    }
    EXPECT_TRUE(serves());
}

TEST_F(Link, ASetIsRefusedAndHoldsBackNoOtherRequest)
{
    host::start();
    const std::string oid = snmp::enterprise("11.2.8.1.0");
    const std::string before = snmp::get(oid);
    // With -r0 snmpset sends its request once, and 2>&1 brings its error message into the output
    // that is checked.
    const host::Result set =
        host::run("snmpset -v2c -c public -t 5 -r0 127.0.0.1 " + oid + " i 7 2>&1");
    EXPECT_THAT(set.out, HasSubstr("notWritable"));

    // Real time, not the host's, which host::advance() moves.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(snmp::get(oid), before);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

class ReverseProxy : public testing::Test {
protected:
    void SetUp() override
    {
        // An interval of 60 with the top bit clear: a test trap a minute gives these tests a
        // steady flow of Notifies.
        mp::set_nvram("JVHVM8", {60, 0, 0, 0});
        host::start();
        host::write("/opt/yvk/wox_rev.text", "");
    }

    // Takes the place of woxd's reverse instance.
    static Fd accept_yvkd()
    {
        const Fd listener = unix_socket::create();
        EXPECT_TRUE(unix_socket::bind(listener, "/var/agentx/woxd"));
        ::listen(listener.get(), 5);
        ::fcntl(listener.get(), F_SETFL, O_NONBLOCK);
        Fd connection;
        EXPECT_TRUE(host::eventually(
            [&] { return static_cast<bool>(connection = unix_socket::accept(listener)); }, 17s));
        return connection;
    }

    static std::string received(const Fd& connection)
    {
        std::string data(4096, '\0');
        // recv returns -1 when nothing is waiting, which becomes an empty string. One call reads
        // at most 4096 octets and leaves any rest in the socket.
        data.resize(std::max(0L, ::recv(connection.get(), data.data(), data.size(), MSG_DONTWAIT)));
        return data;
    }
};

TEST_F(ReverseProxy, GetsEachNotifyAsTheMasterDoesWhileTheMarkerExists)
{
    host::advance(30s); // nobody listens yet
    const Fd connection = accept_yvkd();
    // Taken right after the connection is made, so that both sides of the comparison begin with
    // the same Notify.
    mp::take_packets();
    host::advance(2min);

    // A carrier may hold a Ping beside the Notifies, so the stream is cut into its PDUs.
    std::string stream;
    for (const mp::Packet& packet : mp::take_packets())
        if (packet.cmdno() == 0x0094)
            stream += packet.slice(16, packet.u32(12));
    agentx::PduStream pdus;
    std::string to_master;
    for (const Bytes& pdu : pdus.feed(bytes::of_text(stream)))
        if (pdu.at(1) == notify_pdu)
            to_master.append(pdu.begin(), pdu.end());
    // Without this, two empty strings would pass the comparison below.
    EXPECT_NE(to_master, "");
    EXPECT_EQ(received(connection), to_master);

    host::remove("/opt/yvk/wox_rev.text");
    host::advance(1min);
    EXPECT_TRUE(unix_socket::hung_up(connection));
    EXPECT_EQ(lines_with("Connected to WOX Reverse Proxy."), 1u);
    EXPECT_EQ(lines_with("Disconnected from WOX Reverse Proxy."), 1u);
}

TEST_F(ReverseProxy, AReaderThatStopsReadingLosesItsCopiesAndHoldsNothingUp)
{
    const Fd connection = accept_yvkd();
    // A test trap a minute, never read, until the socket's buffer is long full.
    host::advance(4h);
    EXPECT_GT(lines_with("WOX Reverse Proxy did not take a notification; its copy is dropped."),
              0u);
    EXPECT_TRUE(serves());
    EXPECT_NE(mp::events_after(2min).names(), "");
}

TEST_F(ReverseProxy, ASuccessorIsFoundThoughTheMarkerNeverWent)
{
    accept_yvkd().reset();
    const Fd successor = accept_yvkd();
    // Just over the trap interval of 60 s, so at least one Notify is due in it.
    host::advance(65s);
    EXPECT_NE(received(successor), "");
}

} // namespace
