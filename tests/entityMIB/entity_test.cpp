#include "common/util/files.h"
#include "entityMIB/data_access/host_agent.h"
#include "support/host.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::Row;
using testing::ContainerEq;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const std::string physical = "1.3.6.1.2.1.47.1.1.1.1";
const std::string logical = "1.3.6.1.2.1.47.1.2.1.1";
const std::string settings = host::listing("localcli --formatter=xml system snmp get");

// The second load takes a listing that was made after the first.
Row logical_row_after_two_loads()
{
    host::advance(310s);
    snmp::row(logical, "1");
    host::advance(310s);
    return snmp::row(logical, "1");
}

// The script's output for these listings, as yvkd reads it.
entmiblog_str agent_with_addresses(const std::string& ipv4, const std::string& ipv6)
{
    host::write(host::listing("localcli network ip interface ipv4 get"), "Name\n----\n" + ipv4);
    host::write(host::listing("localcli network ip interface ipv6 address list"),
                "Name\n----\n" + ipv6);
    entmiblog_str agent;
    agent.entLogicalTAddress = "as before";
    EXPECT_TRUE(read_host_agent(
        host::read(settings) + host::run("python /opt/yvk/intf-mgmt.py").out, true, agent));
    return agent;
}

TEST(HostAgent, ItsAddressIsTheManagementInterfacesBestOne)
{
    const struct {
        const char* ipv4;
        const char* ipv6;
        const char* address;
        bool over_ipv6;
    } cases[] = {
        {"vmk1 198.51.100.20\nvmk0 192.0.2.20\n", "vmk0 2001:db8::1\n", "192.0.2.20", false},
        {"vmk0 0.0.0.0\n", "vmk1 2001:db8::9\nvmk0 fe80::1\nvmk0 2001:db8::1\n", "2001:db8::1",
         true},
        {"", "vmk0 fe80::1\n", "as before", false},
    };
    for (const auto& test : cases) {
        const entmiblog_str agent = agent_with_addresses(test.ipv4, test.ipv6);
        EXPECT_EQ(agent.entLogicalTAddress, test.address);
        EXPECT_EQ(agent.over_ipv6, test.over_ipv6);
        EXPECT_THAT(agent.entLogicalDescr, testing::EndsWith(test.over_ipv6 ? "IPv6" : "IPv4"));
    }
}

TEST(HostAgent, WithoutUsersItHasNoEngine)
{
    host::edit(settings, "<string>monitor/-/-/none</string>", "");
    EXPECT_EQ(agent_with_addresses("", "").entLogicalContextEngineID, "");
}

TEST(EntityTables, ServeEveryColumn)
{
    host::start();
    EXPECT_THAT(snmp::row(logical, "1"),
                ContainerEq(Row{{1, "int 1"},
                                {2, "'ESXi 6.7.0 Releasebuild-100 Update 3 SNMP Agent over IPv4'"},
                                {3, "oid 1.3.6.1.2.1"},
                                {4, "'public'"},
                                {5, "'192.0.2.20'"},
                                {6, "oid 1.3.6.1.2.1.100.1.1"},
                                {7, "'00000063000000a1c0000214'"},
                                {8, "''"}}));
    EXPECT_THAT(snmp::row(physical, "1"),
                ContainerEq(Row{{1, "int 1"},
                                {2, "'ZV Systems Talvane T380'"},
                                {3, "oid 0.0"},
                                {4, "int 0"},
                                {5, "int 4"},
                                {6, "int -1"},
                                {7, "'smbios'"},
                                {8, "''"},
                                {9, "'T38 v2.10'"},
                                {10, "''"},
                                {11, "'ZV19X0042A'"},
                                {12, "'ZV Systems'"},
                                {13, "'Talvane T380'"},
                                {14, "''"},
                                {15, "''"},
                                {16, "int 1"},
                                {17, "hex 07 e3 03 0f 00 00 00 00"},
                                {18, "'urn:uuid:5a563338-3000-4a21-9c07-0242ac110042'"}}));
}

TEST(EntityTables, AreAbsentOnEsxi50)
{
    host::set("uname", "release", "5.0.0");
    host::start();
    EXPECT_THAT(snmp::walk("1.3.6.1.2.1.47"), IsEmpty());
    host::advance(2min);
    EXPECT_FALSE(files::exists("/etc/config/ent_mib/yvk.xml"));
}

TEST(EntityTables, TheLogicalRowGoesWithTheAgentEvenWhenAnOlderListingWasWaiting)
{
    host::start();
    host::edit(settings, "true", "false");
    host::edit("/etc/vmware/snmp.xml", "true", "false");
    EXPECT_THAT(logical_row_after_two_loads(), IsEmpty());
}

TEST(EntityTables, TheLogicalRowRecoversFromAWrongListing)
{
    const std::string good = host::read(settings);
    host::write(settings, "Error: no memory\n");
    host::start();
    host::write(settings, good);
    EXPECT_EQ(logical_row_after_two_loads().at(4), "'public'");
    EXPECT_THAT(host::syslog(), HasSubstr("Unexpected contents in /tmp/yvk-ent.txt file."));
}

} // namespace
