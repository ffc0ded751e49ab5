#include "woxd/snmp/session.h"

#include "support/host.h"
#include "woxd/snmp/transport.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>

using namespace travine;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const Oid sysContact = "1.3.6.1.2.1.1.4.0";
const Oid sysName = "1.3.6.1.2.1.1.5.0";
const Oid sysLocation = "1.3.6.1.2.1.1.6.0";

std::vector<std::string> printed(const Pdu& pdu)
{
    std::vector<std::string> lines;
    for (const Vb& vb : pdu.get_vblist())
        lines.push_back(vb.get_printable_oid() + " " + vb.get_printable_value());
    return lines;
}

// Notes each call, and ends the main loop.
struct Calls {
    std::vector<Status> reasons;
    Pdu pdu;

    Callback callback()
    {
        return [this](Status reason, const Pdu& its_pdu, const CTarget&) {
            reasons.push_back(reason);
            pdu = its_pdu;
            SNMPExitMainLoop();
        };
    }
};

class TravineWithAgent : public testing::Test {
protected:
    void SetUp() override
    {
        host::write("/tmp/snmpd.conf", "rocommunity look\nrwcommunity touch\n"
                                       "sysName esx\nsysLocation cellar\n");
        host::spawn("snmpd -f -Lo -C -c /tmp/snmpd.conf -I system_mib,vacm_conf udp:127.0.0.2:161");
        host::settle();
        agent.timeout = 60s;
    }

    Snmp session;
    CTarget agent{GenAddress("127.0.0.2"), "look", "touch", snmp_version::version2c};
};

TEST_F(TravineWithAgent, BlockingRequests)
{
    Pdu pdu({{sysContact, OctetStr("operator")}});
    EXPECT_EQ(session.set(pdu, agent), Status::success);
    EXPECT_EQ(pdu.request_id, 1000);

    pdu.set_vblist({{sysContact}, {"1.3.6.1.99"}});
    EXPECT_EQ(session.get(pdu, agent), Status::success);
    EXPECT_EQ(pdu.get_vb(0)->value, SnmpSyntax(OctetStr("operator")));
    EXPECT_EQ(pdu.get_vb(1)->get_syntax(), Syntax::no_such_object);

    pdu.trim();
    EXPECT_EQ(session.get_next(pdu, agent), Status::success);
    EXPECT_THAT(printed(pdu), ElementsAre("1.3.6.1.2.1.1.5.0 esx"));

    pdu.set_vblist({{sysName}, {sysContact}});
    EXPECT_EQ(session.get_bulk(pdu, agent, 1, 2), Status::success);
    EXPECT_THAT(printed(pdu), ElementsAre("1.3.6.1.2.1.1.6.0 cellar", "1.3.6.1.2.1.1.5.0 esx",
                                          "1.3.6.1.2.1.1.6.0 cellar"));

    pdu.set_vblist({{sysContact, SnmpInt32{1}}});
    EXPECT_STREQ(error_msg(session.set(pdu, agent)),
                 "SNMP: Cannot create/modify variable, Wrong Type");
    EXPECT_EQ(pdu.error_index, 1);

    agent.version = snmp_version::version1;
    EXPECT_EQ(session.get_bulk(pdu, agent, 0, 5), Status::success);
    EXPECT_THAT(printed(pdu), ElementsAre("1.3.6.1.2.1.1.5.0 esx"));
}

TEST_F(TravineWithAgent, EachCallbackGetsItsOwnAnswer)
{
    Calls set, get, next, bulk, cancelled;
    Pdu pdu({{sysContact, OctetStr("operator")}});
    EXPECT_EQ(session.set(pdu, agent, set.callback()), Status::success);
    EXPECT_EQ(session.get(pdu, agent, cancelled.callback()), Status::success);
    EXPECT_EQ(session.cancel(pdu.request_id), Status::success);
    EXPECT_EQ(session.get(pdu, agent, get.callback()), Status::success);
    EXPECT_EQ(session.get_next(pdu, agent, next.callback()), Status::success);
    EXPECT_EQ(session.get_bulk(pdu, agent, 0, 2, bulk.callback()), Status::success);
    EXPECT_THAT(set.reasons, IsEmpty());

    while (SNMPGetNextTimeout() != Hundredths::max())
        SNMPProcessEvents();
    for (const Calls& calls : {set, get, next, bulk})
        EXPECT_THAT(calls.reasons, ElementsAre(Status::response));
    EXPECT_THAT(cancelled.reasons, IsEmpty());
    EXPECT_THAT(printed(get.pdu), ElementsAre("1.3.6.1.2.1.1.4.0 operator"));
    EXPECT_THAT(printed(next.pdu), ElementsAre("1.3.6.1.2.1.1.5.0 esx"));
    EXPECT_THAT(printed(bulk.pdu),
                ElementsAre("1.3.6.1.2.1.1.5.0 esx", "1.3.6.1.2.1.1.6.0 cellar"));
}

TEST_F(TravineWithAgent, ACallbackMayBlockForAnotherAnswer)
{
    Pdu outer({{sysName}}), inner({{sysLocation}}), first = outer;
    session.get(first, agent,
                [&](Status, const Pdu&, const CTarget&) { session.get(inner, agent); });
    EXPECT_EQ(session.get(outer, agent), Status::success);
    EXPECT_THAT(printed(outer), ElementsAre("1.3.6.1.2.1.1.5.0 esx"));
    EXPECT_THAT(printed(inner), ElementsAre("1.3.6.1.2.1.1.6.0 cellar"));
}

TEST(TravineSession, AnUnansweredRequestIsRepeatedAndTimesOut)
{
    const Fd deaf = open_udp_socket();
    ASSERT_TRUE(bind_to_port(deaf, 2000));
    const auto take_requests = [&] {
        int count = 0;
        while (::recv(deaf.get(), nullptr, 0, MSG_DONTWAIT) >= 0)
            ++count;
        return count;
    };
    const CTarget target{.my_address = GenAddress("127.0.0.1:2000"), .timeout = 100s, .retries = 2};
    Pdu pdu({{sysName}});
    Calls calls;
    {
        Snmp session;
        const host::FastClock clock;
        EXPECT_EQ(session.get(pdu, target), Status::timeout);
        EXPECT_GE(clock.elapsed(), 299s);
        EXPECT_EQ(take_requests(), 3);

        session.get(pdu, target, calls.callback());
        SNMPMainLoop();
        EXPECT_EQ(take_requests(), 3);
        session.get(pdu, target, calls.callback());
    }
    EXPECT_THAT(calls.reasons, ElementsAre(Status::timeout, Status::session_closed));
}

TEST(TravineSession, Refusals)
{
    Snmp session;
    const CTarget target{GenAddress("127.0.0.1")};
    Pdu pdu, invalid(std::vector<Vb>(26));
    EXPECT_EQ(session.trap(invalid, target), Status{-11});
    EXPECT_EQ(session.trap(pdu, CTarget()), Status{-12});
    EXPECT_EQ(session.get(pdu, target, nullptr), Status{-13});
    EXPECT_EQ(session.cancel(1), Status{-14});
    EXPECT_EQ(session.trap(pdu, target), Status{-15});
    pdu.notify_id = coldStartOid;
    EXPECT_EQ(session.trap(pdu, {GenAddress("0000abcd.001122aabbcc")}), Status{-20});
    EXPECT_EQ(session.trap(pdu, {GenAddress("198.51.100.1")}), Status{-22}); // no route
}

TEST(TravineSession, RequestIdsWrapRoundAndPassOverThoseInUse)
{
    CSNMPMessageQueue queue;
    Pdu outstanding;
    outstanding.request_id = queue.MyMakeReqId();
    queue.add({-1, {}, {}, outstanding, {}, {}});
    for (int id = 1001; id <= 32767; ++id)
        ASSERT_EQ(queue.MyMakeReqId(), id);
    EXPECT_EQ(queue.MyMakeReqId(), 1001);
}

TEST(TravineSession, NotificationsReachTheListenersWhoseFilterTheyPass)
{
    Snmp any, by_id, by_sender;
    Calls all, link_up, from_public;
    ASSERT_EQ(any.notify_register({}, all.callback()), Status::success);
    by_id.notify_register({.notify_ids = {linkUpOid}}, link_up.callback());
    by_sender.notify_register({.notify_targets = {{GenAddress("127.0.0.1"), "public"}}},
                              from_public.callback());

    host::run("snmptrap -v1 -c public 127.0.0.1 1.3.6.1.4.1.232 192.0.2.7 6 11003 4000000000 "
              "1.3.6.1.2.1.1.5.0 s esx");
    send_snmp_request(open_udp_socket().get(), bytes::of_text("noise"),
                      *UdpAddress::parse_address("127.0.0.1:162"));
    host::run("snmptrap -v2c -c public2 127.0.0.1 55 1.3.6.1.6.3.1.1.5.4");
    while (all.reasons.size() < 2)
        SNMPProcessEvents();

    EXPECT_THAT(from_public.reasons, ElementsAre(Status::notification));
    EXPECT_EQ(from_public.pdu.notify_id, "1.3.6.1.4.1.232.0.11003");
    EXPECT_EQ(from_public.pdu.notify_timestamp.value, 4000000000);
    EXPECT_EQ(from_public.pdu.agent_addr.get_printable(), "192.0.2.7");
    EXPECT_THAT(printed(from_public.pdu), ElementsAre("1.3.6.1.2.1.1.5.0 esx"));
    EXPECT_THAT(link_up.reasons, ElementsAre(Status::notification));
    EXPECT_EQ(link_up.pdu.notify_timestamp.value, 55U);

    // The last listener to leave gives the port up.
    any.notify_unregister();
    by_id.notify_unregister();
    const Fd rival = open_udp_socket();
    EXPECT_FALSE(bind_to_port(rival, 162));
    by_sender.notify_unregister();
    EXPECT_TRUE(bind_to_port(rival, 162));
    EXPECT_EQ(any.notify_register({}, all.callback()), Status::transport_in_use);
}

TEST(TravineLoop, ServesTheApplicationsInputsAndTimeOuts)
{
    std::array<int, 2> pipe;
    ASSERT_EQ(::pipe(pipe.data()), 0);
    std::string order;
    SNMPAddInput(pipe[0], POLLIN, [&](int, EventId id) {
        order += "input ";
        SNMPRemoveInput(id);
    });
    SNMPAddTimeOut(200s, [](EventId) { SNMPExitMainLoop(); });
    SNMPRemoveTimeOut(SNMPAddTimeOut(50s, [&](EventId) { order += "removed "; }));
    SNMPAddTimeOut(100s, [&](EventId) { order += ::write(pipe[1], "x", 1) == 1 ? "write " : ""; });

    const host::FastClock clock;
    SNMPMainLoop();
    EXPECT_EQ(order, "write input ");
    EXPECT_GE(clock.elapsed(), 190s);
}

} // namespace
