/*
 * Checks how the library list in hba.conf is parsed and how the HBA_ calls are passed on to the
 * vendor libraries that it names. Each library keeps the slot of its entry, counted from 0, and
 * that slot is the upper half of the adapter handles.
 */
#include "qvrFca/data_access/hba_api.h"
#include "qvrFca/data_access/hba_conf.h"
#include "support/host.h"

#include <gmock/gmock.h>

namespace {

constexpr const char* configuration = "/opt/torlu64/hba.conf";

TEST(HbaApi, ReadsNamesAndPaths)
{
    // Only three lines yield an entry. A line without a name or without a path gives none, nor
    // does the long one, whose path has 256 characters with its slash. The path ends at the first
    // character that does not belong to it: /b.so;rm gives /b.so.
    const std::string content = "# a /comment.so\n\n"
                                "two words\t\t  /lib/a_1-b.so trailing\n"
                                "plain /b.so;rm\n"
                                "/path/only.so\n"
                                "\t/nameless.so\n"
                                "pathless \n"
                                "long /" +
                                std::string(255, 'x') + "\nlast c.so";
    EXPECT_THAT(parse_hba_conf(content),
                testing::ElementsAre(HbaConfEntry{"two words", "/lib/a_1-b.so"},
                                     HbaConfEntry{"plain", "/b.so"}, HbaConfEntry{"last", "c.so"}));
}

TEST(HbaApi, PassesOverLibrariesThatDoNotLoad)
{
    host::remove(configuration);
    EXPECT_EQ(HBA_LoadLibrary(), 1U);

    host::write(configuration, "missing /missing.so\nunrelated libdfc.so\nother libotherhba.so\n"
                               "ours /opt/torlu64/fcvendorlib.so\n");
    for (const std::string step : {"register", "entry_points", "version", "load"}) {
        SCOPED_TRACE(step);
        host::write("fc/other", "fail " + step + "\n");
        EXPECT_EQ(HBA_LoadLibrary(), 0U);
        EXPECT_EQ(HBA_GetNumberOfAdapters(), 2U);
        // They keep their slots.
        EXPECT_EQ(HBA_OpenAdapter("fennock-fo16-0") >> 16, 3U);
        // Slot 2 is that of the library that failed to load: an error, not another library's
        // adapter.
        EXPECT_EQ(HBA_GetAdapterAttributes(2 << 16, nullptr), 1U);
        EXPECT_EQ(HBA_FreeLibrary(), 0U);
    }
}

TEST(HbaApi, ForwardsEachCallToItsLibrary)
{
    host::write(configuration, host::read(configuration) + "other libotherhba.so\n");
    ASSERT_EQ(HBA_LoadLibrary(), 0U);
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 3U);
    std::string name;
    EXPECT_EQ(HBA_GetAdapterName(3, name), 6U);
    EXPECT_EQ(HBA_GetAdapterName(2, name), 0U);
    EXPECT_EQ(HBA_OpenAdapter("other"), 0U);

    const HBA_HANDLE other = HBA_OpenAdapter(name);
    // Slot 1 in the upper 16 bits, the library's own handle 5 in the lower.
    EXPECT_EQ(other, 0x10005U);
    HBA_ADAPTERATTRIBUTES attributes{};
    EXPECT_EQ(HBA_GetAdapterAttributes(other, &attributes), 0U);
    EXPECT_EQ(HBA_GetPortStatistics(other, 0, nullptr), 2U);
    // An empty slot gives 1; a number past the last slot, 31, gives 3.
    EXPECT_EQ(HBA_GetAdapterAttributes(31 << 16, &attributes), 1U);
    EXPECT_EQ(HBA_GetAdapterAttributes(32 << 16, &attributes), 3U);

    host::write("fc/other", "fail open\n");
    EXPECT_EQ(HBA_OpenAdapter(name), 0U);

    // The latest open counts.
    const HBA_HANDLE first = HBA_OpenAdapter("fennock-fo16-0");
    HBA_OpenAdapter("fennock-fo32-1");
    EXPECT_EQ(HBA_GetAdapterAttributes(first, &attributes), 0U);
    EXPECT_STREQ(attributes.SerialNumber, "FO32B0952");

    HBA_FreeLibrary();
    EXPECT_EQ(HBA_GetAdapterAttributes(first, &attributes), 1U);
    EXPECT_EQ(HBA_OpenAdapter("fennock-fo16-0"), 0U);
}

} // namespace
