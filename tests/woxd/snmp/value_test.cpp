#include "woxd/snmp/pdu.h"
#include "woxd/snmp/status.h"

#include <gtest/gtest.h>

using namespace travine;

namespace {

TEST(TravineValue, Prints)
{
    const std::pair<SnmpSyntax, std::string> cases[] = {
        {SnmpInt32{-5}, "-5"},
        {Counter32{4294967295}, "4294967295"},
        {TimeTicks{0}, "0:00:00.00"},
        {TimeTicks{8640001}, "1 day 0:00:00.01"},
        {TimeTicks{4294967295}, "497 days, 2:27:52.95"},
        {Counter64(0, 4294967295), "4294967295"},
        {Counter64(0x1A, 0x2B), "0x1A0000002B"},
        {OctetStr("two\r\nlines"), "two\r\nlines"},
        {OctetStr(std::string("0123456789abcdef\0A", 18)),
         "  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66    0123456789abcdef\r\n"
         "  00 41                                              .A\r\n"},
        {Oid(".1.3.4294967295"), "1.3.4294967295"},
        {Null{}, ""},
    };
    for (const auto& [value, printed] : cases)
        EXPECT_EQ(get_printable(value), printed);
}

TEST(TravineValue, ConvertsOnlyFromAcceptedKinds)
{
    EXPECT_EQ(convert<Gauge32>(Counter32{7}), Gauge32{7});
    EXPECT_FALSE(convert<Counter32>(Gauge32{7}));
    EXPECT_EQ(convert<TimeTicks>(SnmpInt32{7}), TimeTicks{7});
    EXPECT_EQ(convert<Counter64>(Gauge32{7}), Counter64(0, 7));
    EXPECT_FALSE(convert<Counter64>(SnmpUInt32{7}));
    EXPECT_FALSE(convert<SnmpInt32>(Counter64(7)));

    EXPECT_EQ(convert<std::int32_t>(SnmpInt32{-7}), -7);
    EXPECT_FALSE(convert<std::int32_t>(Counter32{7}));
    EXPECT_EQ(convert<std::uint32_t>(Gauge32{7}), 7U);
    EXPECT_FALSE(convert<std::uint32_t>(SnmpInt32{7}));

    EXPECT_EQ(convert<OctetStr>(GenAddress("97.98.99.100")), OctetStr("abcd"));
    EXPECT_FALSE(convert<Bytes>(GenAddress("97.98.99.100")));
    EXPECT_FALSE(convert<OctetStr>(Oid("1.3")));
    EXPECT_EQ(convert<GenAddress>(OctetStr("abcd\1\2"))->get_printable(), "97.98.99.100/258");
    EXPECT_FALSE(convert<GenAddress>(OctetStr("abcde")));
}

TEST(TravineValue, StringsOrderAsUnsignedBytesAndDifferFromTheirPrefix)
{
    EXPECT_NE(OctetStr("public2"), "public");
    EXPECT_GT(OctetStr("public2"), "public");
    EXPECT_LT(OctetStr(), "a");
    EXPECT_LT(OctetStr("z"), "\x80");
    EXPECT_TRUE(OctetStr("public2").nCompare(6, "public") == 0);
}

TEST(TravineValue, Oids)
{
    for (const char* text : {"", ".", "1.3.x", "1..3", "1.3.", "1.-3", "1. 3", "1.4294967296"})
        EXPECT_FALSE(Oid(text).valid()) << text;

    Oid oid = "1.3.6.1.4.1";
    (oid += 232) += ".0.11003";
    EXPECT_EQ(oid.len(), 9U);
    EXPECT_EQ(oid.get_printable(2), "0.11003");
    EXPECT_EQ(oid.get_printable(6, 2), "1.232");
    oid.trim(10);
    oid.trim(2);
    EXPECT_EQ(oid, "1.3.6.1.4.1.232");

    EXPECT_LT(oid, "1.3.6.1.4.1.232.0");
    EXPECT_LT(oid, "1.3.6.1.4.1.1000");
    EXPECT_TRUE(oid.starts_with("1.3.6"));
    EXPECT_FALSE(oid.starts_with("1.3.6.1.4.1.23"));
    EXPECT_FALSE(oid.starts_with("1.3.6.1.4.1.232.0"));
}

TEST(TravineAddress, TheTextDecidesTheKind)
{
    const std::tuple<std::string_view, AddressType, std::string_view> cases[] = {
        {"10.1.2.3", AddressType::ip, "10.1.2.3"},
        {"  10.1.2.3 and more", AddressType::ip, "10.1.2.3"},
        {"010.1.2.0", AddressType::ip, "10.1.2.0"},
        {"10.1.2.3:0", AddressType::ip, "10.1.2.3"},
        {"10.1.2.3:200", AddressType::udp, "10.1.2.3/200"},
        {"10.1.2.3/65535", AddressType::udp, "10.1.2.3/65535"},
        {"0000ABCD-001122AABBCC", AddressType::ipx, "0000abcd-001122aabbcc"},
        {"0000abcd:001122aabbcc/36879", AddressType::ipx_socket, "0000abcd:001122aabbcc/36879"},
        {"00:11:22:AA:BB:CC", AddressType::mac, "00:11:22:aa:bb:cc"},
        {"10.1.2.3:65536", AddressType::invalid, ""},
        {"2001:db8::1", AddressType::invalid, ""},
        {"", AddressType::invalid, ""},
    };
    for (const auto& [text, type, printed] : cases) {
        const GenAddress address(text);
        EXPECT_EQ(address.get_type(), type) << text;
        EXPECT_EQ(address.get_printable(), printed) << text;
    }
}

TEST(TravineAddress, PartsAndOrder)
{
    IpAddress network = *GenAddress("10.1.2.3:162").ip();
    network.mask(*GenAddress("255.255.0.0").ip());
    EXPECT_TRUE(network == "10.1.0.0");
    EXPECT_TRUE(network < GenAddress("9.0.0.0")); // by text

    const MacAddress node = GenAddress("0000abcd.010000020003/5").ipx()->get_hostid();
    EXPECT_EQ(node.get_printable(), "01:00:00:02:00:03");
    EXPECT_EQ(node.hashFunction(), 19U * 256 + 13 * 2 + 7 * 3);
    EXPECT_FALSE(GenAddress(node).udp());
}

TEST(TravinePdu, HoldsAtMost25Bindings)
{
    Pdu pdu;
    for (int i = 0; i < 26; ++i)
        pdu += {"1.3", SnmpInt32{i}};
    EXPECT_EQ(pdu.get_vb_count(), 25U);
    EXPECT_FALSE(pdu.get_vb(25));
    EXPECT_FALSE(pdu.set_vb({}, 25));
    EXPECT_FALSE(pdu.delete_vb(25));
    EXPECT_FALSE(pdu.trim(26));

    EXPECT_TRUE(pdu.delete_vb(0) && pdu.trim(23));
    ASSERT_EQ(pdu.get_vb_count(), 1U);
    EXPECT_EQ(pdu.get_vb(0)->get_value<int>(), 1);

    EXPECT_FALSE(Pdu(std::vector<Vb>(26)).valid());
}

TEST(TravineStatus, TextsAtTheEndsOfTheTables)
{
    EXPECT_STREQ(error_msg(Status{-24}), "Unknown error code");
    EXPECT_STREQ(error_msg(Status{-23}), "Travine: Blocked Mode Shutdown");
    EXPECT_STREQ(error_msg(Status{-9}), "Unknown error code");
    EXPECT_STREQ(error_msg(Status{-1}), "Travine: Operation failed");
    EXPECT_STREQ(error_msg(Status{18}), "SNMP: Cannot create variable, Inconsistent Name");
    EXPECT_STREQ(error_msg(Status{19}), "SNMP: Unknown Error Status");
}

} // namespace
