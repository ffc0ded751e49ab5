/*
 * Checks what the entity tables serve over SNMP and how the host agent's settings and address are
 * gathered from command listings. The HostAgent cases write listings, run the address script and
 * hand its output, after the settings, to read_host_agent, which fills an entmiblog_str. The table
 * cases start the host, alter listings or files and read rows back through snmp. A change reaches
 * the logical row only with the second load, so those cases move the clock on twice.
 */
#include "common/util/files.h"
#include "common/util/text.h"
#include "entityMIB/data_access/host_agent.h"
#include "support/host.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

using snmp::Row;
using testing::ContainerEq;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The entries of the standard entity MIB's physical table and, below, its logical table. A value
// is addressed by such a prefix, a column number and a row index.
const std::string physical = "1.3.6.1.2.1.47.1.1.1.1";
const std::string logical = "1.3.6.1.2.1.47.1.2.1.1";
// A path and not the text: the file is read at each use, so earlier edits by a test are seen.
const std::string settings = host::listing("localcli --formatter=xml system snmp get");

// The second load takes a listing that was made after the first.
Row logical_row_after_two_loads()
{
    host::advance(310s);
    // The row is ignored, because this load uses up the listing that was already waiting.
    snmp::row(logical, "1");
    host::advance(310s);
    return snmp::row(logical, "1");
}

// The script's output for these listings, as yvkd reads it.
entmiblog_str agent_with_addresses(const std::string& ipv4, const std::string& ipv6)
{
    // The two heading lines belong to the listing, so callers pass only the rows, each ending in a
    // newline.
    host::write(host::listing("localcli network ip interface ipv4 get"), "Name\n----\n" + ipv4);
    host::write(host::listing("localcli network ip interface ipv6 address list"),
                "Name\n----\n" + ipv6);
    entmiblog_str agent;
    // A recognisable value that shows whether read_host_agent left the address alone when it found
    // none to use.
    agent.entLogicalTAddress = "as before";
    // The true has the settings read as well as the script's part. EXPECT is used because ASSERT
    // cannot appear in a function that returns a value.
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

TEST(HostAgent, TheDescriptionAgreesWithTheAddressWhateverTheScriptPrints)
{
    const std::string version = host::read(host::listing("localcli system version get"));
    // Empty output and a lone link-local address both keep the earlier IPv6 address and its
    // description. Only the third case, with an IPv4 address, changes them.
    const struct {
        const char* script;
        const char* address;
        const char* description;
    } cases[] = {
        {"", "2001:db8::1", "ESXi 6.7.0 Releasebuild-100 Update 3 SNMP Agent over IPv6"},
        {"IPv4 []\nIPv6 [{u'Address': u'fe80::1', u'Interface': u'vmk0'}]\n", "2001:db8::1",
         "ESXi 6.7.0 Releasebuild-100 Update 3 SNMP Agent over IPv6"},
        {"IPv4 [{u'Address': u'192.0.2.20', u'Interface': u'vmk0'}]\nIPv6 []\n", "192.0.2.20",
         "ESXi 6.7.0 Releasebuild-100 Update 3 SNMP Agent over IPv4"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.script);
        entmiblog_str agent = agent_with_addresses("", "vmk0 2001:db8::1\n");
        // Starting from IPv6 makes the third case prove that the flag is also turned back.
        ASSERT_TRUE(agent.over_ipv6);
        ASSERT_TRUE(read_host_agent(host::read(settings) + test.script + version, false, agent));
        EXPECT_EQ(agent.entLogicalTAddress, test.address);
        EXPECT_EQ(agent.entLogicalDescr, test.description);
        EXPECT_EQ(agent.over_ipv6, text::contains(test.description, "IPv6"));
    }
}

// The settings are read again only when the agent's file has changed; the script's part always.
TEST(HostAgent, UnchangedSettingsKeepTheirValuesButTheAddressIsNew)
{
    entmiblog_str agent = agent_with_addresses("vmk0 192.0.2.20\n", "");
    host::edit(settings, "<string>public</string>", "<string>other</string>");
    // Were the settings read again, these edits would turn the agent off and rename its community;
    // the false passed below must keep both from showing.
    host::edit(settings, "true", "false");
    host::write(host::listing("localcli network ip interface ipv4 get"),
                "Name\n----\nvmk0 192.0.2.99\n");
    ASSERT_TRUE(read_host_agent(
        host::read(settings) + host::run("python /opt/yvk/intf-mgmt.py").out, false, agent));
    EXPECT_TRUE(agent.snmpEnabled);
    EXPECT_EQ(agent.entLogicalCommunity, "public");
    EXPECT_EQ(agent.entLogicalTAddress, "192.0.2.99");
}

TEST(HostAgent, WithoutUsersItHasNoEngine)
{
    // Takes the user's entry out of the settings, after which the engine ID must be an empty
    // string.
    host::edit(settings, "<string>monitor/-/-/none</string>", "");
    EXPECT_EQ(agent_with_addresses("", "").entLogicalContextEngineID, "");
}

TEST(EntityTables, ServeEveryColumn)
{
    host::start();
    // The whole row is compared, so a missing or an extra column fails the test as well as a wrong
    // value.
    EXPECT_THAT(snmp::row(logical, "1"),
                ContainerEq(Row{{1, "int 1"},
                                {2, "'ESXi 6.7.0 Releasebuild-100 Update 3 SNMP Agent over IPv4'"},
                                {3, "oid 1.3.6.1.2.1"},
                                {4, "'public'"},
                                {5, "'192.0.2.20'"},
                                {6, "oid 1.3.6.1.2.1.100.1.1"},
                                {7, "'00000063000000a1c0000214'"},
                                {8, "''"}}));
    // Column 17 is a date in SNMP's binary form, starting with the year in two bytes, high byte
    // first: 07 e3 is 0x07e3, or 2019. Month, day and time follow.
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
    // Has to come before host::start, so that the start-up already sees this release.
    host::set("uname", "release", "5.0.0");
    host::start();
    EXPECT_THAT(snmp::walk("1.3.6.1.2.1.47"), IsEmpty());
    // Gives work done in the background time to run, so the missing file means more than that it
    // was not written yet.
    host::advance(2min);
    EXPECT_FALSE(files::exists("/etc/config/ent_mib/yvk.xml"));
}

TEST(EntityTables, TheLogicalRowGoesWithTheAgentEvenWhenAnOlderListingWasWaiting)
{
    host::start();
    host::edit(settings, "true", "false");
    // The listing holds the values, but a change to this file is what has them read again, so both
    // are edited.
    host::edit("/etc/vmware/snmp.xml", "true", "false");
    EXPECT_THAT(logical_row_after_two_loads(), IsEmpty());
}

// What becomes of the listing that the start-up pass left, before the first load takes it.
struct SpoiledListing {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Runs once the host has started, when the listing is already in place.
    std::function<void()> spoil;
    // Only a part of the log is compared with this, so other messages may surround it.
    const char* logged;
};

// The cut listing starts correctly but ends before "enable", so a right first line alone is not
// enough; it is logged like the wrong first line.
const SpoiledListing spoiled_listings[] = {
    {"WithAWrongFirstLine", [] { host::write("/tmp/yvk-ent.txt", "Error: no memory\n"); },
     "Unexpected contents in /tmp/yvk-ent.txt file.  get_entlogdata() Failed."},
    {"ThatCannotBeRead", [] { host::remove("/tmp/yvk-ent.txt"); },
     "netsnmp_arch_entityLogical_container_load(): Unable to open file /tmp/yvk-ent.txt"},
    {"CutShortInTheSettings",
     [] { host::write("/tmp/yvk-ent.txt", text::before(host::read(settings), "enable")); },
     "Unexpected contents in /tmp/yvk-ent.txt file.  get_entlogdata() Failed."},
};

// Or the tests' names would end in a dump of pointers.
void PrintTo(const SpoiledListing& listing, std::ostream* out)
{
    *out << listing.name;
}

struct TheLogicalRowRecoversFromAListing : testing::TestWithParam<SpoiledListing> {};

TEST_P(TheLogicalRowRecoversFromAListing, ThatIsLoggedAndConsumed)
{
    host::start();
    GetParam().spoil();
    // Column 4 is the community. If the row had not come back, at() would throw and the test would
    // fail there.
    EXPECT_EQ(logical_row_after_two_loads().at(4), "'public'");
    EXPECT_THAT(host::syslog(), HasSubstr(GetParam().logged));
}

// The empty first argument leaves out the prefix, and the lambda takes each test's name from its
// case instead of a number.
INSTANTIATE_TEST_SUITE_P(, TheLogicalRowRecoversFromAListing, testing::ValuesIn(spoiled_listings),
                         [](const auto& test) { return test.param.name; });

} // namespace
