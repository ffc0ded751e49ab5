/*
 * Checks how an AgentX Notify is read into a Notification with SNMPv1 values, and how the host
 * agent's settings and address listing are parsed. The PDUs are built from varbinds written as
 * text, passed through read and read_notify, and compared by uptime, trapOid and vbs. The parsers
 * get their input as strings, while the last test runs the listing command on the simulated host
 * and reads the file it leaves.
 */
#include "woxd/reverse/host_agent.h"
#include "woxd/reverse/notify.h"

#include "sim/common/notify.h"
#include "support/host.h"

#include <gmock/gmock.h>

using namespace travine;
using sim::agentx_notify;
using sim::agentx_varbind;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

Notification read(const std::string& pdu)
{
    // A std::string has a zero byte behind its text, where a read one byte too far would go
    // unnoticed.
    const Bytes exact(pdu.begin(), pdu.end()); // so that the sanitizer sees a read past the end
    return read_notify(exact);
}

// Built from a view with a length, so that zero bytes count as data and do not end the string.
OctetStr octets(const Bytes& data)
{
    return OctetStr(ByteView(data));
}

TEST(NotifyConversion, EachTypeBecomesItsV1ValueOrIsSteppedOver)
{
    // No value means that the varbind is left out of the trap. Counters and gauges become signed
    // 32-bit numbers with the same bits, so 4294967295 turns into -1, while ticks keep their full
    // range.
    const std::pair<std::string, std::optional<SnmpSyntax>> cases[] = {
        {"int -7", SnmpInt32{-7}},
        {"counter 4294967295", SnmpInt32{-1}},
        {"gauge 9", SnmpInt32{9}},
        {"ticks 4294967295", TimeTicks{4294967295}},
        {"ip 192.0.2.255", GenAddress("192.0.2.255")},
        {"ip 10.1", GenAddress("0.0.0.0")},
        {"oid 1.3.6.1.4.1.232", Oid("1.3.6.1.4.1.232")},
        {"oid 0.0", Oid("0.0")},
        {"''", OctetStr()},
        {"'five!'", OctetStr("five!")},
        {"opaque 01 02", octets({1, 2})},
        // Only padded text is cut.
        {"hex 61 62 00 00 00", OctetStr("ab")},
        {"hex 61 62 00 63", octets({'a', 'b', 0, 'c'})},
        {"hex 00 03", octets({0, 3})},
        {"hex 0a 00", octets({10, 0})},
        {"hex 00 00", octets({0, 0})},
        {"counter64 5", std::nullopt},
        {"null", std::nullopt},
        {"noSuchObject", std::nullopt},
        {"noSuchInstance", std::nullopt},
        {"endOfMibView", std::nullopt},
    };
    for (const auto& [sent, value] : cases) {
        // A known varbind follows each case. It is read correctly just when the reader has stepped
        // over exactly the bytes of the value before it, including one it leaves out.
        std::vector<Vb> expected{{"1.2.4", SnmpInt32{1}}};
        if (value)
            expected.insert(expected.begin(), {"1.2.3", *value});
        EXPECT_EQ(read(agentx_notify(0, "1.2", {{"1.2.3", sent}, {"1.2.4", "int 1"}})).vbs,
                  expected)
            << sent;
    }
}

TEST(NotifyConversion, TheEnvelopeIsRecognisedByWholeArcs)
{
    const Notification notification = read(agentx_notify(12345, "1.3.6.1.4.1.232.0.11003",
                                                         {{"1.3.6.1.6.3.18.1.4.0", "'secret'"},
                                                          {"1.3.6.1.2.1.1.30", "ticks 1"},
                                                          {"1.3.6.1.6.3.1.1.4.10", "oid 1.2"},
                                                          {"1.3.6.1.6.3.18.1.40", "'kept'"},
                                                          {"1.3.6.1.6.3.1.1.4.3.0", "oid 1.2"}}));
    EXPECT_EQ(notification.uptime.value, 12345U);
    EXPECT_EQ(notification.trapOid, "1.3.6.1.4.1.232.0.11003");
    EXPECT_EQ(notification.vbs.size(), 4U);

    // 6061 has to be a whole arc but not the last one; 16061 and 60610 contain its digits and do
    // not count.
    for (const auto& [trap, reset] : {std::pair{"1.3.6.1.4.1.232.0.6061", true},
                                      {"1.3.6.1.4.1.232.6061.1", true},
                                      {"1.3.6.1.4.1.232.0.16061", false},
                                      {"1.3.6.1.4.1.232.0.60610", false}})
        EXPECT_EQ(read(agentx_notify(0, trap)).announces_reset(), reset) << trap;
}

TEST(NotifyConversion, TheHeaderSaysInWhichByteOrderTheNumbersCome)
{
    // 70000 is 0x00011170 and travels here as 00 01 11 70; read the other way round it would be
    // 0x70110100. Types, arcs and string lengths depend on the order too, so one wrong number
    // throws off what follows.
    const std::vector<sim::Varbind> varbinds{
        {"1.2.1", "int -2"},      {"1.2.2", "counter 70000"}, {"1.2.3", "ticks 4000000000"},
        {"1.2.4", "'some text'"}, {"1.2.5", "ip 192.0.2.1"},  {"1.2.6", "oid 1.3.6.1.4.1.232.9"},
        {"1.2.7", "counter64 5"}, {"1.2.8", "gauge 1"},
    };
    const Notification notification =
        read(agentx_notify(12345, "1.3.6.1.4.1.232.0.11003", varbinds, std::endian::big));
    EXPECT_EQ(notification.uptime.value, 12345U);
    EXPECT_EQ(notification.trapOid, "1.3.6.1.4.1.232.0.11003");
    EXPECT_EQ(notification.vbs, (std::vector<Vb>{{"1.2.1", SnmpInt32{-2}},
                                                 {"1.2.2", SnmpInt32{70000}},
                                                 {"1.2.3", TimeTicks{4000000000}},
                                                 {"1.2.4", OctetStr("some text")},
                                                 {"1.2.5", GenAddress("192.0.2.1")},
                                                 {"1.2.6", Oid("1.3.6.1.4.1.232.9")},
                                                 {"1.2.8", SnmpInt32{1}}}));
}

TEST(NotifyConversion, DamageEndsTheWalk)
{
    const std::string good = agentx_varbind({"1.2.3", "'text'"});
    const std::string pdu = agentx_notify(good + good);
    // The header takes 20 bytes, so the first varbind is whole from 20 + good.size() on. The
    // comparison gives 0 or 1, and the second varbind is never whole as the loop stops short of
    // the full size.
    for (std::size_t size = 0; size < pdu.size(); ++size)
        EXPECT_EQ(read(pdu.substr(0, size)).vbs.size(), size >= 20 + good.size()) << size;
    // The second varbind lies behind the length stated in the header, so it is ignored although
    // its bytes are there.
    EXPECT_EQ(read(agentx_notify(good) + good).vbs.size(), 1U) << "past the payload";

    // Offsets into one varbind: the type is at 0, the number of arcs at 4, and the three arcs of
    // 1.2.3 fill 8 to 19, which puts the string's length at 20.
    const std::pair<std::size_t, std::string> damage[] = {
        {0, "\x63"},              // an unknown type
        {1, "\x01"},              // another, whose low byte is known
        {4, "\xff"},              // more arcs than there are
        {20, "\xff\xff\xff\xff"}, // a string of 4 GB
    };
    for (const auto& [offset, bytes] : damage) {
        const std::string bad = std::string(good).replace(offset, bytes.size(), bytes);
        // The whole varbind after the damage is lost too, as nothing tells where it begins; the
        // one before it is kept.
        EXPECT_EQ(read(agentx_notify(good + bad + good)).vbs.size(), 1U) << offset;
    }
}

TEST(HostAgent, Destinations)
{
    const auto targets = [](const std::string& lines) {
        return parse_snmp_xml(lines + "<enable>true</enable>").trapTargets;
    };
    // The address ends at the first '@', and the rest up to ';' is skipped, even with another '@'
    // in it.
    EXPECT_THAT(targets("<targets>a@162 x;b@1 y@z;</targets>"), ElementsAre("a", "b"));
    // A ';' ahead of the '@' belongs to the address, and "c", which has no '@', gives no
    // destination.
    EXPECT_THAT(targets("<targets>a;b@162;c</targets>"), ElementsAre("a;b"));
    // Destinations of two elements add up, an empty port does no harm, and the fourth one, d, is
    // not taken.
    EXPECT_THAT(targets("<targets>a@;b@</targets>\n<targets>c@;d@</targets>"),
                ElementsAre("a", "b", "c"));
    // An element that does not close on its own line gives nothing.
    EXPECT_THAT(targets("<targets>a@162\n</targets>"), IsEmpty());
    EXPECT_FALSE(parse_snmp_xml("<enable>false</enable><targets>a@162</targets>").snmp_enabled);
}

TEST(HostAgent, TheAddressIsThatOfVmk0)
{
    // vmk0 must be the first word of a line below the dashes: as the last word of another line, or
    // above the dashes, it is passed over.
    EXPECT_EQ(parse_host_ipaddress("Name\n----\nvmk1 10.0.1.1 vmk0\nvmk0 10.0.0.1 x\n"),
              "10.0.0.1");
    EXPECT_EQ(parse_host_ipaddress("vmk0 10.0.0.1\n----\nvmk1 10.0.1.1\n"), "");
}

TEST(HostAgent, AListingWhoseCommandFailsLeavesTheLastWholeOne)
{
    const std::string listing = "/opt/yvk/ipv4.txt";
    list_host_ipaddresses();
    const std::string whole = host::read(listing);
    ASSERT_EQ(parse_host_ipaddress(whole), "192.0.2.20");

    // The command writes a line before it fails, so output sent straight into the file would have
    // replaced the good listing.
    host::script("localcli network ip interface ipv4 get", "echo Name; exit 1");
    list_host_ipaddresses();
    EXPECT_EQ(host::read(listing), whole);
    EXPECT_EQ(get_host_ipaddress(), "192.0.2.20");
}

} // namespace
