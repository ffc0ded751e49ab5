/*
 * Checks how the text of one bundle description is parsed and how the list of installed bundles is
 * put together from two directories. The parser cases hand text straight to parse_bundle, while
 * the inventory cases change files on the host and then scan again or look a bundle up by name.
 * The lookup finds nothing more once deinit_sw_installed_table has run.
 */
#include "common/software/inventory.h"

#include "support/host.h"

#include <gmock/gmock.h>

#include <filesystem>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

namespace {

std::vector<std::string> installed_names()
{
    std::vector<std::string> names;
    for (const sw_table& bundle : get_software_installed_table())
        names.push_back(bundle.name);
    return names;
}

TEST(SoftwareBundle, ElementsCountWhenWholeOnOneLine)
{
    const sw_table bundle = parse_bundle("<name>old</name><version>1</version>\n"
                                         "<name>new</name>\n"
                                         "<summary>two\nlines</summary>\n"
                                         "</vendor>backwards<vendor>\n"
                                         "<description>" +
                                         std::string(300, 'd') + "</description>");
    // Elements may share a line, and a later name replaces an earlier one, hence "new" beside
    // version "1". The summary split over two lines and the vendor whose end precedes its start
    // stay empty; 300 characters of description are cut to 255.
    EXPECT_THAT(bundle, FieldsAre("new", "1", "", "", "", "", "", std::string(255, 'd'), ""));
}

TEST(SoftwareBundle, TheLaterTagLineWinsAndDriverWithinALine)
{
    EXPECT_EQ(parse_bundle("<tag>driver</tag>\n<tag>module</tag>").swtag, "module");
    EXPECT_EQ(parse_bundle("<tag>module</tag>\n<tag>driver</tag>").swtag, "driver");
    EXPECT_EQ(parse_bundle("<tag>driver</tag><tag>module</tag>").swtag, "driver");
}

TEST(SoftwareInventory, FindsABundleOfTheHostByItsExactName)
{
    init_sw_installed_table();
    EXPECT_THAT(get_sw_entry("lpfc").value(),
                FieldsAre("lpfc", "12.0.1.0-1OEM.670", "2019-07-01T06:05:04.000000+00:00",
                          "2019-05-02T08:00:00.000000+00:00", "Fennock", "certified",
                          "Fibre Channel driver", "Driver for Fennock Fibre Channel adapters.",
                          "driver"));
    // A mere prefix of an installed name must not match.
    EXPECT_FALSE(get_sw_entry("lpf"));
    deinit_sw_installed_table();
    EXPECT_FALSE(get_sw_entry("lpfc"));
}

TEST(SoftwareInventory, EachScanListsTheDescriptionsOfBothDatabasesInOrder)
{
    const std::string first = "/var/db/esximg/vibs/";
    const std::string second = "/locker/packages/var/db/locker/vibs/";
    init_sw_installed_table();
    host::remove(first);
    host::remove(second);
    // Missing directories give an empty list, not a failure.
    EXPECT_THAT(installed_names(), IsEmpty());

    host::write(second + "a.xml", "<name>a</name>");
    EXPECT_THAT(installed_names(), ElementsAre("a"));

    for (const std::string name : {"c", "b", ".hidden", "b-orig.xml", "b.sig"})
        host::write(first + name, "<name>" + name + "</name>");
    host::write(first + "no-tags", "");
    std::filesystem::create_symlink("/nowhere", first + "unreadable");
    // The hidden file, "b-orig.xml", "b.sig" and the dangling link are left out. The empty file
    // still counts, as a bundle without a name, and the second directory's "a" follows the sorted
    // first ones.
    EXPECT_THAT(installed_names(), ElementsAre("b", "c", "", "a"));
}

} // namespace
