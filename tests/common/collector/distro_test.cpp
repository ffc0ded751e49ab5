#include "common/collector/distro.h"

#include "common/collector/data_set.h"
#include "support/host.h"

#include <gmock/gmock.h>

using testing::FieldsAre;

namespace {

std::string listing(const std::string& from_update_on)
{
    return "VersionGet:\n   Product: VMware ESXi\n   Version: 6.7.0\n   Build: Releasebuild-100\n" +
           from_update_on;
}

TEST(Distro, TheVersionNamesOnlyTheUpdateAndPatchThatThereAre)
{
    const std::pair<const char*, const char*> cases[] = {
        {"   Update: 0\n   Patch: 0\n", "6.7.0 Build-100"},
        {"   Update: 0\n   Patch: 2\n", "6.7.0 Build-100 Patch 2"},
        {"   Update: 3\n   Patch: 2\n", "6.7.0 Build-100 Update 3 Patch 2"},
        {"   Patch: 2\n   Update: 3\n", "6.7.0 Build-100"},
    };
    for (const auto& [rest, expected] : cases)
        EXPECT_EQ(parse_distro(listing(rest))->VersionString, expected);
}

TEST(Distro, IsReadOnceItsListingIsPublishedAndThenKept)
{
    host::write(data_file::os_version, "Error: no such command\n");
    host::write(data_set::os_version.marker, "");
    EXPECT_EQ(getDistro().Role, "");

    // The collector is writing it anew.
    host::remove(data_set::os_version.marker);
    host::write(data_file::os_version, listing("   Update: 3\n   Patch: 0\nVMkernel esx01\n"));
    EXPECT_EQ(getDistro().Role, "");
    EXPECT_FALSE(distro_known());

    host::write(data_set::os_version.marker, "");
    getDistro();
    host::remove(data_file::os_version);
    const char* description = "VMware ESXi 6.7.0 Build-100 Update 3";
    EXPECT_THAT(getDistro(),
                FieldsAre("VMware ESXi", description, description, "Server", "Server_3",
                          "6.7.0 Build-100 Update 3", "VMkernel esx01", 6, 7, 100, 0));
}

} // namespace
