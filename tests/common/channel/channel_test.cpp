#include "common/channel/addresses.h"
#include "common/channel/agentx.h"
#include "common/channel/nvram.h"
#include "support/host.h"
#include "support/mp.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Optional;

namespace {

TEST(Channel, AShortAccessTakesTheLowestFreeDevice)
{
    host::set("channel", "taken", "0 1 2");
    EXPECT_EQ(get_Mox_IPv4(), "192.0.2.10");

    const auto packets = mp::take_packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].device, 3);
    EXPECT_EQ(sim::to_hex(packets[0].bytes), "0800adde32000000");

    host::set("channel", "taken", "all");
    EXPECT_EQ(get_Mox_IPv4(), std::nullopt);
}

TEST(Addresses, IPv6TextsKeepTheirDigitsAndOneGap)
{
    const std::pair<const char*, const char*> cases[] = {
        {"fe80::212:34ff:fe56:7890", "fe80::0212:34ff:fe56:7890"},
        {"- 1:2:3:4:5:6:7:8", "0001:0002:0003:0004:0005:0006:0007:0008"},
        {"::1", "::0001"},
        {"2001:db8::", "2001:0db8::"},
        {"1:0:3:0:0:6:7:8", "0001::0003:0000:0000:0006:0007:0008"},
        {"::", ""},
        {"-", ""},
    };
    for (const auto& [entries, expected] : cases) {
        host::set("mp/network", "ipv6", entries);
        EXPECT_THAT(get_Mox_IPv6(), Optional(FieldsAre(expected, true, true)));
    }
}

TEST(Addresses, ARefusalIsNoAddressAndACutOffReplyAFailure)
{
    host::set("mp/network", "ipv6_options", 2);
    EXPECT_THAT(get_Mox_IPv6(), Optional(FieldsAre("", false, true)));
    host::set("mp/network", "ipv6_error", 1);
    EXPECT_THAT(get_Mox_IPv6(), Optional(FieldsAre("", false, false)));

    host::set("mp/network", "ipv6_error", 0);
    mp::spoil_replies(2, "size:35");
    EXPECT_EQ(get_Mox_IPv4(), std::nullopt);
    EXPECT_FALSE(get_Mox_IPv6());
}

TEST(Nvram, AnAbsentIntervalIsCreatedAsZero)
{
    EXPECT_EQ(getIntervalEV(IntervalEV::test_trap), 0u);
    EXPECT_EQ(mp::nvram("JVHVM8"), Bytes(4, 0));

    const auto packets = mp::take_packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(sim::to_hex(packets[0].bytes), "1400010000000100d8020404004a5648564d3800");
    EXPECT_EQ(sim::to_hex(packets[1].bytes), "1800020000000100d8020504004a5648564d380000000000");
}

TEST(Nvram, SequenceNumbersRunFrom1To64)
{
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(setIntervalEV(IntervalEV::usage_logging, 600));
    const auto packets = mp::take_packets();
    EXPECT_EQ(packets.at(63).seqno(), 64u);
    EXPECT_EQ(packets.at(64).seqno(), 1u);
    EXPECT_EQ(mp::nvram("JVHVM9"), (Bytes{0x58, 0x02, 0, 0}));
}

TEST(Nvram, AFailedExchangeIsRepeatedOnce)
{
    host::set("channel", "failing_writes", 1);
    EXPECT_TRUE(setIntervalEV(IntervalEV::test_trap, 30));
    host::set("channel", "failing_writes", 2);
    EXPECT_FALSE(setIntervalEV(IntervalEV::test_trap, 60));
}

TEST(Nvram, AReadIsTriedThreeTimesAndTrustsNoWrongReply)
{
    const host::FastClock clock;
    mp::set_nvram("JVHVM8", {44, 1, 0, 0});

    // Sequence number, network function, command, completion code, value length, packet length.
    for (const char* edit : {"2:7f", "8:d8", "9:03", "10:c1", "13:05", "size:17", "size:10"}) {
        mp::spoil_replies(2, edit);
        EXPECT_EQ(getIntervalEV(IntervalEV::test_trap), 300u) << edit;
        mp::spoil_replies(3, edit);
        EXPECT_EQ(getIntervalEV(IntervalEV::test_trap), std::nullopt) << edit;
    }
}

TEST(PduStream, FindsThePdusHoweverTheyAreSplit)
{
    const Bytes little{1, 12, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 5, 6, 7, 8};
    const Bytes big{1, 18, 0x10, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4};
    const Bytes both = bytes::join({little, big});

    for (std::size_t cut = 0; cut <= both.size(); ++cut) {
        agentx::PduStream stream;
        std::vector<Bytes> pdus = stream.feed(bytes::slice(both, 0, cut));
        for (const Bytes& pdu : stream.feed(bytes::slice(both, cut)))
            pdus.push_back(pdu);
        EXPECT_THAT(pdus, ElementsAre(little, big)) << cut;
    }

    Bytes endless = little;
    endless[19] = 0xFF;
    agentx::PduStream stream;
    EXPECT_THAT(stream.feed(endless), IsEmpty());
    EXPECT_TRUE(stream.lost());
    EXPECT_THAT(stream.feed(big), ElementsAre(big));
}

} // namespace
