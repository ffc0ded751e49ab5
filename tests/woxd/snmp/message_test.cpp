#include "woxd/snmp/message.h"

#include "common/util/text.h"

#include <gmock/gmock.h>

using namespace travine;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

std::string hex(ByteView data)
{
    std::string digits;
    for (const std::uint8_t byte : data)
        digits += text::format(digits.empty() ? "%02x" : " %02x", byte);
    return digits;
}

Bytes from_hex(std::string_view digits)
{
    Bytes data;
    while (const auto byte = text::take_number<std::uint8_t>(digits, 16))
        data.push_back(*byte);
    return data;
}

Pdu trap(const Oid& id, std::vector<Vb> vbs = {})
{
    Pdu pdu(std::move(vbs));
    pdu.pdu_type = PduType::trap_v1;
    pdu.notify_id = id;
    return pdu;
}

std::string encoded(const Pdu& pdu, const OctetStr& community = "c")
{
    SnmpMessage message;
    EXPECT_EQ(message.load(pdu, community, snmp_version::version1), Status::success);
    return hex(message.data());
}

Status decode(ByteView data, Pdu& pdu)
{
    SnmpMessage message;
    OctetStr community;
    snmp_version version{};
    message.load(data);
    return message.unload(pdu, community, version);
}

TEST(TravineMessage, ATrapByteForByte)
{
    Pdu pdu = trap("1.3.6.1.4.1.232.0.11003", {{"1.3.6.1.2.1.1.5.0", OctetStr("esx")}});
    pdu.agent_addr = *IpAddress::parse_address("10.1.2.3");
    pdu.notify_timestamp = {0x80000000}; // 248 days
    EXPECT_EQ(encoded(pdu, "wendle"), "30 82 00 3f 02 01 00 04 06 77 65 6e 64 6c 65 "
                                      "a4 32 06 07 2b 06 01 04 01 81 68 40 04 0a 01 02 03 "
                                      "02 01 06 02 02 2a fb 43 05 00 80 00 00 00 "
                                      "30 13 30 82 00 0f 06 08 2b 06 01 02 01 01 05 00 "
                                      "04 03 65 73 78");
}

TEST(TravineMessage, TheIdentifierGivesEnterpriseAndCodes)
{
    EXPECT_THAT(encoded(trap(linkDownOid)),
                EndsWith("a4 14 06 01 00 40 04 00 00 00 00 02 01 02 02 01 00 43 01 00 30 00"));
    EXPECT_THAT(encoded(trap("1.3.6.1.4.1.232.6061")),
                HasSubstr("06 07 2b 06 01 04 01 81 68 40 04 00 00 00 00 02 01 06 02 02 17 ad"));
    EXPECT_THAT(encoded(trap("1.3.6.1.6.3.1.1.5.7")),
                HasSubstr("06 08 2b 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 06 02 01 07"));
}

TEST(TravineMessage, Values)
{
    const std::pair<SnmpSyntax, std::string> cases[] = {
        {SnmpInt32{0}, "02 01 00"},
        {SnmpInt32{-1}, "02 01 ff"},
        {SnmpInt32{128}, "02 02 00 80"},
        {SnmpInt32{-129}, "02 02 ff 7f"},
        {SnmpInt32{INT32_MIN}, "02 04 80 00 00 00"},
        {Counter32{128}, "41 02 00 80"},
        {Gauge32{UINT32_MAX}, "42 05 00 ff ff ff ff"},
        {SnmpUInt32{1}, "47 01 01"},
        {OctetStr(), "04 00"},
        {GenAddress("10.1.2.3"), "40 04 0a 01 02 03"},
        {Oid("1.3.4294967295.0"), "06 07 2b 8f ff ff ff 7f 00"},
        {Oid("2.999"), "06 02 88 37"},
        {Null{}, "05 00"},
    };
    for (const auto& [value, expected] : cases) {
        const std::string message = encoded(trap(coldStartOid, {{"1.3", value}}));
        EXPECT_THAT(message, EndsWith("06 01 2b " + expected));
        Pdu read;
        ASSERT_EQ(decode(from_hex(message), read), Status::success) << expected;
        EXPECT_EQ(read.get_vb(0)->value, value) << expected;
    }
    EXPECT_THAT(encoded(trap(coldStartOid, {{"1.3", Counter64(UINT64_MAX)}})),
                EndsWith("46 09 00 ff ff ff ff ff ff ff ff"));
}

TEST(TravineMessage, LongCommunitiesGetLongLengths)
{
    const Pdu pdu = trap(coldStartOid);
    EXPECT_THAT(encoded(pdu, std::string(127, 'a')), StartsWith("30 82 00 9a 02 01 00 04 7f 61"));
    EXPECT_THAT(encoded(pdu, std::string(128, 'a')), StartsWith("30 82 00 9c 02 01 00 04 81 80"));
    EXPECT_THAT(encoded(pdu, std::string(256, 'a')), StartsWith("30 82 01 1d 02 01 00 04 82 01"));
}

TEST(TravineMessage, AGetCarriesNoValuesAndAV2TrapNamesItselfFirst)
{
    Pdu pdu({{"1.3", SnmpInt32{5}}});
    pdu.request_id = 1000;
    EXPECT_THAT(encoded(pdu), EndsWith("a0 15 02 02 03 e8 02 01 00 02 01 00 "
                                       "30 09 30 82 00 05 06 01 2b 05 00"));

    pdu.pdu_type = PduType::trap_v2;
    pdu.notify_id = linkUpOid;
    pdu.notify_timestamp = {77};
    Pdu read;
    ASSERT_EQ(decode(from_hex(encoded(pdu)), read), Status::success);
    const Vb expected[] = {{"1.3.6.1.2.1.1.3.0", TimeTicks{77}},
                           {"1.3.6.1.6.3.1.1.4.1.0", Oid("1.3.6.1.6.3.1.1.5.4")},
                           {"1.3", SnmpInt32{5}}};
    EXPECT_THAT(read.get_vblist(), ElementsAreArray(expected));
    EXPECT_EQ(read.notify_id, linkUpOid);
}

TEST(TravineMessage, WhatCannotBeEncoded)
{
    const auto with_arcs = [](std::size_t n) { return Oid(std::vector<std::uint32_t>(n, 1)); };
    const auto with_text = [](std::size_t n) {
        return trap(coldStartOid, {{"1.3", OctetStr(std::string(n, 'x'))}});
    };
    const std::pair<Pdu, int> cases[] = {
        {trap(Oid()), -15},
        {trap("1"), -15},
        {trap(coldStartOid, {{"1.3", Null{}, Syntax::no_such_object}}), -3},
        {trap(coldStartOid, {{with_arcs(73)}}), 0},
        {trap(coldStartOid, {{with_arcs(74)}}), 9},
        {with_text(1453), 0}, // 1500 bytes in all
        {with_text(1454), 9},
    };
    SnmpMessage message;
    for (const auto& [pdu, status] : cases) {
        EXPECT_EQ(message.load(pdu, "c", snmp_version::version1), Status{status});
        EXPECT_EQ(message.valid(), status == 0);
    }
}

TEST(TravineMessage, DamagedMessagesAreRefused)
{
    const auto response = [](std::string_view vb, const char* version = "01",
                             const char* status = "00") {
        const std::size_t n = from_hex(vb).size();
        return from_hex(text::format("30 %zx 02 01 %s 04 00 a2 %zx 02 01 01 02 01 %s 02 01 00 "
                                     "30 %zx 30 %zx ",
                                     n + 20, version, n + 13, status, n + 2, n) +
                        std::string(vb));
    };
    const Bytes good = response("06 01 2b 81 00");
    Pdu pdu;
    ASSERT_EQ(decode(good, pdu), Status::success);
    EXPECT_EQ(pdu.get_vb(0)->get_syntax(), Syntax::no_such_instance);

    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(decode(ByteView(good).first(size), pdu), Status::internal_error) << size;
    for (const Bytes& bad : {
             response("06 01 2b 05 00", "03"),
             response("06 01 2b 05 00", "01", "ea"),
             response("06 01 2b"),                      // no value
             response("04 01 2b 05 00"),                // a name that is no identifier
             response("06 02 2b 81 05 00"),             // an arc that does not end
             response("06 06 2b 90 80 80 80 00 05 00"), // an arc of 33 bits
             response("06 01 2b 02 00"),
             response("06 01 2b 02 05 01 00 00 00 00"),
             response("06 01 2b 40 03 01 02 03"),
             response("06 01 2b 04 80"),
             response("06 01 2b 04 84 ff ff ff ff"),
         })
        EXPECT_EQ(decode(bad, pdu), Status::internal_error) << hex(bad);
    EXPECT_EQ(decode(Bytes(1501), pdu), Status::invalid);
}

} // namespace
