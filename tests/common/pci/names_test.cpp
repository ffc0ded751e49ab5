/*
 * Checks how PCI devices are given their names, from the search in a single ID file up to the
 * choice made for each kind of device. search_id_file() finds vendor, device and subsystem lines
 * in a text, pci_get_device_name() settles which of several files answers, and name_devices()
 * decides whether the board, the chip, a known model or the listing itself names a device. The
 * tests steer this by writing and removing files on the simulated host, so the files present are
 * the state that matters. Fibre Channel models are looked up separately by a combined board ID.
 */
#include "common/pci/names.h"

#include "common/pci/models.h"
#include "support/host.h"

#include <gmock/gmock.h>

using testing::FieldsAre;

namespace {

// The places are asked in this order, with the host's own file last.
const std::string oem = "/usr/share/hwdata/oem.pciids.d/";
const std::string defaults = "/usr/share/hwdata/default.pciids.d/";
const std::string drivers = "/usr/share/hwdata/driver.pciids.d/";
const std::string host_file = "/etc/vmware/pci.ids";

TEST(PciIdFile, FindsTheSubsystemOrElseTheDeviceWithinTheVendor)
{
    // Vendors start at the margin, devices after one tab and subsystems after two. The comment
    // line, the two stunted lines and the missing final newline are there to be coped with.
    constexpr std::string_view file = "aaaa  First\n"
                                      "\t0001  One\n"
                                      "\t\tbbbb 0002  Card on one\n"
                                      "# \t0003  A comment\n"
                                      "\t0002  Two\n"
                                      "\t0004  Four\n"
                                      "\t\tbbbb 0002  The same IDs again\n"
                                      "\t\tbbbb 0003  Card on four\n"
                                      "\t\tbb\n"
                                      "\t\n"
                                      "bbbb  Second\n"
                                      "\t0005  Five";
    // The subsystem line under the wanted device comes first, then one with the same IDs under
    // another device of that vendor, then the device itself. So device 4 with board 2 gives "The
    // same IDs again", and device 2 with board 3 borrows "Card on four". Device 5 belongs to the
    // other vendor and is not found under 0xAAAA.
    const std::pair<PciIds, const char*> cases[] = {
        {{0xAAAA, 1}, "One"},
        {{0xAAAA, 1, 0xBBBB, 2}, "Card on one"},
        {{0xAAAA, 4, 0xBBBB, 3}, "Card on four"},
        {{0xAAAA, 4, 0xBBBB, 2}, "The same IDs again"},
        {{0xAAAA, 2, 0xBBBB, 3}, "Card on four"},
        {{0xAAAA, 1, 0xBBBB, 9}, "One"},
        {{0xBBBB, 5}, "Five"},
        // The tail of a subsystem line is no device line.
        {{0xAAAA, 2}, "Two"},
        {{0xAAAA, 2, 0xCCCC, 9}, "Two"},
        {{0xAAAA, 3}, "none"},
        {{0xAAAA, 5}, "none"},
        {{0x0001, 2}, "none"},
    };
    std::vector<PciIds> wanted;
    for (const auto& c : cases)
        wanted.push_back(c.first);
    // All devices are looked up in one call, and the results stand in the order of the requests.
    const auto found = search_id_file(file, wanted);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(found[i].product().value_or("none"), cases[i].second) << "case " << i;
    EXPECT_EQ(found.front().vendor, "First");
    EXPECT_EQ(found.back().vendor, std::nullopt);
}

TEST(PciNames, TheFirstFileWithVendorAndProductDecides)
{
    // Each file names itself in its product, so the result shows which one answered. Within a
    // directory, "b" is asked before "a".
    const std::string in_order[] = {oem + "b", oem + "a", defaults + "z", drivers + "zz",
                                    host_file};
    for (const std::string& path : in_order)
        host::write(path, "aaaa  Vendor in " + path + "\n\t0001  " + path + "\n");
    // This file knows the vendor but not product 1, so it is passed over as long as another file
    // has both. Only at the end does it supply the vendor, with no product.
    host::write(oem + "c", "aaaa  Vendor alone\n\t0002  Another device\n");

    for (const std::string& path : in_order) {
        EXPECT_THAT(pci_get_device_name({0xAAAA, 1}), FieldsAre("Vendor in " + path, path));
        host::remove(path);
    }
    EXPECT_THAT(pci_get_device_name({0xAAAA, 1}), FieldsAre("Vendor alone", std::nullopt));
}

TEST(PciNames, EachFunctionOfAMultiFunctionBoardGoesByItsOwnName)
{
    // The same board IDs stand under two chips with different names, so the first match in the
    // file would be wrong for the second chip.
    host::write(host_file, "aaaa  Vendor\n"
                           "\t0001  NIC chip\n"
                           "\t\tbbbb 0007  Dual board (NIC)\n"
                           "\t0002  FCoE chip\n"
                           "\t\tbbbb 0007  Dual board (FCoE)\n"
                           "\t0003  iSCSI chip\n");
    EXPECT_EQ(pci_get_device_name({0xAAAA, 1, 0xBBBB, 7}).productName, "Dual board (NIC)");
    EXPECT_EQ(pci_get_device_name({0xAAAA, 2, 0xBBBB, 7}).productName, "Dual board (FCoE)");
    // Without a line of its own, a function takes what the board is called elsewhere.
    EXPECT_EQ(pci_get_device_name({0xAAAA, 3, 0xBBBB, 7}).productName, "Dual board (NIC)");
}

TEST(PciNames, DriversFilesNameTheMakersProductsWithItsBrand)
{
    // The brand is put in front unless the name already contains "ZV" somewhere. It depends on the
    // vendor ID, "ZV" for 0x103C and "ZVX" for 0x1590, and the host's own file gets none, so
    // "Plain" stays.
    host::write(oem + "maker", "103c  A\n\t0001  Ethernet 10Gb\n\t0002  The ZV card\n"
                               "1590  B\n\t0001  Ethernet 25Gb\n\t0002  ZV card\n");
    host::write(host_file, "103c  A\n\t0003  Plain\n");
    EXPECT_EQ(pci_get_device_name({0x103C, 1}).productName, "ZV Ethernet 10Gb");
    EXPECT_EQ(pci_get_device_name({0x103C, 2}).productName, "The ZV card");
    EXPECT_EQ(pci_get_device_name({0x1590, 1}).productName, "ZVX Ethernet 25Gb");
    EXPECT_EQ(pci_get_device_name({0x1590, 2}).productName, "ZV card");
    EXPECT_EQ(pci_get_device_name({0x103C, 3}).productName, "Plain");
}

TEST(PciNames, TheManagementProcessorIsNamedFromOurOwnFileAlone)
{
    const PciIds ids{0x103C, 0x3307, 0x103C, 0x3381};
    EXPECT_THAT(pci_get_device_name(ids),
                FieldsAre("ZV Systems", "Mox Management Channel (Mox 4)"));

    // Without this file not even the vendor is named, as no other file is asked for these IDs.
    host::remove("/opt/yvk/pci.ids");
    EXPECT_THAT(pci_get_device_name(ids), FieldsAre("", std::nullopt));

    // The same board line also stands under device 3306, and earlier, so the name proves that
    // device 3307 was matched. The result is the device's name with the board's in brackets.
    host::write("/opt/yvk/pci.ids",
                "103c  V\n\t3306  A\n\t\t103c 3381  of A\n\t3307  B\n\t\t103c 3381  of B\n");
    EXPECT_EQ(pci_get_device_name(ids).productName, "B (of B)");
}

TEST(PciNames, TheKindOfDeviceDecidesWhatNamesIt)
{
    // Each vendor gets identical products, so a different outcome can only come from the class,
    // the vendor or the board IDs.
    const std::string products = "\t0001  Chip\n\t\tbbbb 0002  Card\n\t\tbbbb 3381  Card\n"
                                 "\t193f  Chip\n";
    host::write(host_file,
                "aaaa  A\n" + products + "1590  B\n" + products + "103c  C\n" + products);
    // Network and SAS devices go by the card, while IDE, SATA and display devices go by the chip,
    // unless the vendor is 0x1590 or the board is 0x3381. Board 103C:7401 takes its Fibre Channel
    // model name as a storage device, but not under the USB class 0x0C03.
    const struct {
        int device_class;
        PciIds ids;
        std::string expected;
    } cases[] = {
        {0x0200, {0xAAAA, 1, 0xBBBB, 2}, "Card"},
        {0x0107, {0xAAAA, 1, 0xBBBB, 2}, "Card"},
        {0x0101, {0xAAAA, 1, 0xBBBB, 2}, "Chip"},
        {0x0106, {0xAAAA, 1, 0xBBBB, 2}, "Chip"},
        {0x0300, {0xAAAA, 1, 0xBBBB, 2}, "Chip"},
        {0x0300, {0x1590, 1, 0xBBBB, 2}, "Card"},
        {0x0300, {0xAAAA, 1, 0xBBBB, 0x3381}, "Card"},
        {0x0104, {0x103C, 0x193F, 0xBBBB, 2}, "Listed"},
        {0x0104, {0xAAAA, 1, 0x103C, 0x7401}, "ZV F81 8Gb 1-port Fibre Channel Adapter"},
        {0x0C03, {0xAAAA, 1, 0x103C, 0x7401}, "Chip"},
        {0x0100, {0x7A01, 0x1102, 0x103C, 0x7101}, "Listed"},
    };
    for (const auto& c : cases) {
        PCIDevice device;
        device.classCode = c.device_class >> 8;
        device.subClassCode = c.device_class & 0xFF;
        device.vendorID = c.ids.vendor;
        device.deviceID = c.ids.device;
        device.subsystemVendorID = c.ids.subvendor;
        device.subsystemID = c.ids.subdevice;
        // This stands in for the name from the listing, so a case that expects "Listed" shows that
        // no other name replaced it.
        device.productName = "Listed";
        name_devices({&device, 1});
        EXPECT_EQ(device.productName, c.expected) << "case " << &c - cases;
    }
}

TEST(PciModels, FibreChannelModelsAreKnownByBoardIdOrGeneric)
{
    // The board ID has the subsystem's device number in its upper half and the vendor in its lower
    // half. With the halves swapped, as in 0x15907402, it matches no model and gives the generic
    // one.
    EXPECT_EQ(getFcaHostCntlrModel(0x74021590).bRegModel, 71);
    EXPECT_FALSE(getFcaHostCntlrModel(0x74021590).is_fcoe());
    EXPECT_TRUE(getFcaHostCntlrModel(0x74031590).is_fcoe());
    EXPECT_TRUE(getFcaHostCntlrModel(0x74041590).is_fcoe());
    EXPECT_THAT(getFcaHostCntlrModel(0x15907402), FieldsAre(0U, 18, "Generic FCHBA Model"));
}

} // namespace
