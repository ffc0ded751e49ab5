// The host's scalars and the test notification, over the whole road.

#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::enterprise;
using snmp::Varbinds;
using testing::IsSupersetOf;

namespace {

TEST(HostOs, ServesItsScalars)
{
    host::start();
    const std::string description = "'VMware ESXi 6.7.0 Build-100 Update 3'";
    const std::string kernel = host::run("uname -a").out;
    // Further objects below 11 do no harm; a listed one that is missing or has another value fails
    // the test.
    EXPECT_THAT(snmp::below(enterprise("11")),
                IsSupersetOf(Varbinds{
                    {"1.1.0", "int 1"},
                    {"1.2.0", "int 35"},
                    {"1.3.0", "int 2"},
                    {"2.2.1.0", description},
                    {"2.2.2.0", "'6.7.0 Build-100 Update 3'"},
                    {"2.2.3.0", description},
                    {"2.2.4.0", "int 25"},
                    {"2.2.5.0", "int 3"},
                    {"2.2.6.0", "'Server'"},
                    {"2.2.7.0", "'Server'"},
                    {"2.2.12.0", "'esx01.example.test'"},
                    {"2.2.13.0", "'" + kernel.substr(0, kernel.size() - 1) + "'"},
                    {"2.4.2.0", "int 2"},
                    {"2.7.3.0", "'670.11.4.2'"},
                }));

    const auto octets = [](const char* name) { return snmp::octets(snmp::get(enterprise(name))); };
    EXPECT_EQ(octets("11.2.8.1.0"), std::string("Generic Trap Data") + '\0');
    EXPECT_EQ(octets("11.2.10.1.0").size(), 80u);
    // Octets 44 to 47 of the 80. The size check above does not end the test, so a value shorter
    // than 44 octets would make substr throw.
    EXPECT_EQ(sim::to_hex(octets("11.2.10.1.0").substr(44, 4)), "01020123");
    EXPECT_EQ(octets("11.2.10.7.0").size(), 256u);
    // A Get finds no value at 11.2.11.1.0, though the test notification below carries it as int 0.
    for (const char* valueless : {"11.2.6.2.0", "11.2.7.1.0", "11.2.11.1.0"})
        EXPECT_EQ(snmp::get(enterprise(valueless)), "noSuchObject");
}

TEST(HostOs, SendsTheTestNotificationAtTheStoredInterval)
{
    ASSERT_EQ(host::run("yvk_esxcli -e 5 M").status, 0);
    EXPECT_EQ(host::start(), "11003, coldStart");
    host::advance(280s);
    EXPECT_EQ(mp::take_events().names(), "");

    // This fits a period of 300 s: nothing by 280 s, then traps at 300 s and 600 s before the
    // clock reaches 620 s.
    host::advance(340s);
    const mp::Events events = mp::take_events();
    EXPECT_EQ(events.names(), "11003, 11003");
    EXPECT_EQ(events.varbinds(11003),
              (Varbinds{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                        {enterprise("11.2.11.1.0"), "int 0"},
                        {enterprise("11.2.8.1.0"), "'Generic Trap Data'"}}));
}

TEST(HostOs, AnIntervalWithItsTopBitSetIsOff)
{
    // Read with the low byte first, this is 60 with bit 31 set. The same bytes without that bit
    // give link_test.cpp a trap a minute.
    mp::set_nvram("JVHVM8", {60, 0, 0, 0x80});
    EXPECT_EQ(host::start(), "coldStart");
}

} // namespace
