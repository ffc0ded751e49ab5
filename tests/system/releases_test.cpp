// Every release of the host that the daemon tells apart starts and is served whole.

#include "support/host.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

namespace {

struct Release {
    const char* name;
    const char* version;
    const char* update;
    bool has_entity_mib;
    // Without an update, 6.0 keeps the device listing of an earlier start, which this host lacks.
    bool finds_usb_device = true;
};

void PrintTo(const Release& release, std::ostream* out)
{
    *out << release.name;
}

const Release releases[] = {
    {"Esxi50", "5.0.0", "0", false}, {"Esxi51", "5.1.0", "0", true},
    {"Esxi55", "5.5.0", "2", true},  {"Esxi60Update0", "6.0.0", "0", true, false},
    {"Esxi67", "6.7.0", "3", true},
};

class Releases : public testing::TestWithParam<Release> {};

TEST_P(Releases, StartAndServeEveryModule)
{
    const Release& release = GetParam();
    host::set("uname", "release", release.version);
    const std::string version = host::listing("localcli system version get");
    host::edit(version, "6.7.0", release.version);
    host::edit(version, "Update: 3", std::string("Update: ") + release.update);
    host::start();

    const std::string description = snmp::octets(snmp::get(snmp::enterprise("11.2.2.2.0")));
    EXPECT_THAT(description, testing::StartsWith(release.version));
    // NIC, IDE, SAS, FC, PCI, NVMe, host and iSCSI each have rows.
    for (const char* group :
         {"18.2.3", "14.2.4", "5.5.2", "16.2.7", "1.2.13", "1.2.23", "11.2.10", "169.2"})
        EXPECT_FALSE(snmp::bulk_walk(snmp::enterprise(group)).empty()) << group;
    EXPECT_EQ(snmp::bulk_walk(snmp::enterprise("1.2.15")).empty(), !release.finds_usb_device);
    EXPECT_EQ(snmp::bulk_walk("1.3.6.1.2.1.47.1.1.1").empty(), !release.has_entity_mib);
}

INSTANTIATE_TEST_SUITE_P(, Releases, testing::ValuesIn(releases),
                         [](const auto& test) { return test.param.name; });

} // namespace
