/*
 * Checks how the host's PCI devices are gathered, from the text of the hardware listing to the
 * inventory that callers query. Listing text is parsed into devices, SMBIOS slot records then
 * correct their slots, and name files supply vendor and product names. PCIinit() builds the shared
 * inventory and PCI_deInit() empties it, and the SMBIOS records have to be loaded beforehand for
 * the slots to be corrected. A listing that was read in full is kept in a file and used by later
 * runs, so many tests prepare or inspect that file. The server support check at the end relies on
 * the same kept listing.
 */
#include "common/pci/inventory.h"

#include "common/pci/listing.h"
#include "common/pci/slots.h"
#include "common/pci/supported.h"
#include "common/smbios/smbios.h"
#include "common/util/fd.h"
#include "common/util/text.h"
#include "support/host.h"

#include <gmock/gmock.h>
#include <sys/inotify.h>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

constexpr const char* kept_listing = "/opt/yvk/pcilist.txt";
constexpr const char* smbios_device = "/vmfs/devices/char/mem/smbios";

// One device as the listing prints it. The class has four hex digits, the class code in the upper
// byte and the subclass in the lower. The slot is passed as text so that negative and oversized
// numbers can be tried. A lone dash fills the lines that no test here looks at.
std::string entry(int device_id, int device_class, const char* physical_slot = "0",
                  const char* description = "")
{
    return text::format("   Address: 0001:1a:1f.7\n   Segment: 0x0001\n   Bus: 0x1a\n"
                        "   Slot: 0x1f\n   Function: 0x7\n   VMkernel Name: vmnic9\n-\n"
                        "   Device Name: Listed: name\n-\n-\n"
                        "   Vendor ID: 0xaaaa\n   Device ID: 0x%04x\n   SubVendor ID: 0xbbbb\n"
                        "   SubDevice ID: 0xcccc\n   Device Class: 0x%04x\n-\n"
                        "   Programming Interface: 0x30\n   Revision ID: 0x0b\n-\n   IRQ: 17\n"
                        "-\n-\n-\n-\n-\n   Module Name: drv\n-\n   Physical Slot: %s\n"
                        "   Slot Description: %s\n-\n-\n-\n-\n-\n",
                        device_id, device_class, physical_slot, description);
}

std::string id_lines(int vendor, int device, int subvendor, int subdevice)
{
    return text::format("   Vendor ID: 0x%04x\n   Device ID: 0x%04x\n"
                        "   SubVendor ID: 0x%04x\n   SubDevice ID: 0x%04x\n",
                        vendor, device, subvendor, subdevice);
}

TEST(PciListing, ReadsEveryFieldAndLeavesOutBridgesAndUnclassifiedFunctions)
{
    // Class 0x06 is a bridge and class 0x00 is unclassified, so only the third entry is left, with
    // class 0x0C and subclass 3.
    const auto devices = getPCIDevicesFrom_HDWARE_PCI_LIST(entry(1, 0x0604) + entry(2, 0x0001) +
                                                           entry(5, 0x0C03, "4", "Riser: left"));
    ASSERT_THAT(devices, SizeIs(1));
    const PCIDevice& d = devices[0];
    // The segment is widened to five digits in the address string, while bus, device and function
    // stay in hex: device 31 is 1f.
    EXPECT_EQ(std::tuple(d.segmentNum, d.busNum, d.deviceNum, d.functionNum, d.busdevfuncStr),
              std::tuple(1, 0x1A, 31, 7, "00001:1a:1f.7"));
    EXPECT_EQ(std::tuple(d.vendorID, d.deviceID, d.subsystemVendorID, d.subsystemID),
              std::tuple(0xAAAA, 5, 0xBBBB, 0xCCCC));
    EXPECT_EQ(std::tuple(d.classCode, d.subClassCode, d.progIF, d.revisionID, d.revisionStr),
              std::tuple(0x0C, 3, 0x30, 0x0B, "0b"));
    // Names may contain colons, so only the first colon of a line divides the label from its
    // value.
    EXPECT_EQ(std::tuple(d.devName, d.productName, d.driverName, d.slotDescr, d.IRQ, d.status),
              std::tuple("vmnic9", "Listed: name", "drv", "Riser: left", 17, 0x10));
}

TEST(PciListing, ACutOffEntryInheritsNothing)
{
    // The second entry stops after its class line, which is enough for it to count as a device.
    // The fields after that point must have their defaults and not the values of the entry before
    // it.
    const std::string whole = entry(1, 0x0200, "4", "Slot 4");
    const auto devices = getPCIDevicesFrom_HDWARE_PCI_LIST(
        whole + std::string(text::before(whole, "   Programming")));
    ASSERT_THAT(devices, SizeIs(2));
    const PCIDevice& cut = devices[1];
    EXPECT_EQ(std::tuple(cut.progIF, cut.IRQ, cut.driverName, cut.slot, cut.slotDescr),
              std::tuple(0, 0, "", 0, ""));
}

TEST(PciListing, TheSlotIsThePhysicalOneOrElseTheDescribedOne)
{
    // Only the low byte of the physical slot counts, so 259 (0x103) is slot 3. A low byte of 0 or
    // 255 means no slot, which covers -1 and 4294967295, and then the description is searched.
    // "Slot" is preferred to "slot", so "slot 6 of Slot 7" gives 7. If no number follows "Slot",
    // the result is 0, even with a "slot 6" later on.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"3", "Slot 5", 3},          {"259", "", 3},
        {"255", "Embedded", 0},      {"-1", "PCI-E Slot 5", 5},
        {"4294967295", "slot 6", 6}, {"0", "slot 6 of Slot 7", 7},
        {"0", "Slot A, slot 6", 0},
    };
    for (const auto& [physical, description, expected] : cases) {
        const std::string listing = entry(1, 0x0200, physical, description);
        EXPECT_EQ(getPCIDevicesFrom_HDWARE_PCI_LIST(listing).at(0).slot, expected) << description;
    }
}

TEST(PciSlots, SmbiosOverridesTheListingForAllFunctionsOfADevice)
{
    const auto record = [](int bus, int devfn, int id) {
        SMBIOS_SYSTEMSLOT slot;
        slot.busNum = bus;
        slot.devFuncNum = devfn;
        slot.slotID = id;
        slot.slotType = 0xB1;
        return slot;
    };
    // A bus or a device-function byte of 255 marks a record that applies to no device. The byte
    // holds the device number times 8 plus the function, so 8 and 9 are functions 0 and 1 of
    // device 1.
    const SlotMap map({record(255, 0, 1), record(4, 255, 2), record(5, 8, 3), record(5, 9, 4)});
    const auto assigned = [&](int bus, int device_number) {
        PCIDevice device;
        device.busNum = bus;
        device.deviceNum = device_number;
        device.functionNum = 1;
        device.slot = 9;
        map.assign_slot(device);
        return std::pair(device.slot, device.slotType);
    };
    // Function 1 matches the record with slot 4 exactly, yet the device's first record, with slot
    // 3, decides for all its functions.
    EXPECT_EQ(assigned(5, 1), std::pair(3, 0xB1));
    // Without a usable record the device keeps slot 9 from the listing, and its slot type is 1.
    EXPECT_EQ(assigned(5, 0), std::pair(9, 1));
    EXPECT_EQ(assigned(255, 0), std::pair(9, 1));
    // Read literally, 255 would be device 31, function 7, so this device shows that the record on
    // bus 4 is passed over.
    EXPECT_EQ(assigned(4, 31), std::pair(9, 1));
}

// The slot records are loaded before each test because PCIinit() draws on them. Some tests release
// the inventory or the records themselves, so both release calls must bear being repeated.
class PciInventory : public testing::Test {
    void SetUp() override { ASSERT_TRUE(SmBiosInit(SmbiosScope::records_only)); }
    void TearDown() override
    {
        PCI_deInit();
        SmBiosDeinit();
    }
};

TEST_F(PciInventory, DescribesTheHost)
{
    ASSERT_TRUE(PCIinit());
    // A second call without a release in between reports false and leaves the inventory as it is.
    EXPECT_FALSE(PCIinit());
    EXPECT_EQ(getPciDeviceCount(), 15);
    EXPECT_EQ(getPciDeviceCount(pci::class_network), 5);

    std::vector<std::tuple<std::string, int, std::string, std::string>> storage;
    for (const PCIDevice& device : getPciDeviceInfo(pci::class_storage))
        storage.emplace_back(device.devName, device.slot, device.vendorName, device.productName);
    // The order is not that of the names as text, which would put vmhba10 before vmhba2. A device
    // may lack a vendor name and still have a product name.
    EXPECT_THAT(
        storage,
        ElementsAre(FieldsAre("vmhba0", 0, "Arbenic Corporation", "A600 Chipset SATA Controller"),
                    FieldsAre("vmhba1", 3, "Dunmere Storage", "ZVX R308 SAS RAID Controller"),
                    FieldsAre("vmhba2", 21, "Halvern Memory", "HM1 1.6TB NVMe Mixed Use SSD"),
                    FieldsAre("vmhba10", 0, "", "Non-Volatile memory controller")));
    EXPECT_EQ(getPCIDevice(0x12, 0, 1).value().productName,
              "ZVX Ethernet 10Gb 2-port N212S Adapter");
    // The lookup by function tells a missing device (nullopt) from a slot number. The lookup by
    // bus and device has no such answer and returns 0, as it also does once the inventory is
    // released.
    EXPECT_EQ(getPCIDeviceSlotNum(0x86, 0, 1), 4);
    EXPECT_EQ(getPCIDeviceSlotNum(0x86, 0, 2), std::nullopt);
    EXPECT_EQ(getPCISlotNum(0xB0, 0), 6);
    EXPECT_EQ(getPCISlotNum(0x02, 0), 0);

    PCI_deInit();
    EXPECT_THAT(getPciDeviceInfo(), IsEmpty());
    EXPECT_EQ(getPCISlotNum(0xB0, 0), 0);
}

TEST_F(PciInventory, MissingSlotRecordsFailItOnlyWhenTheListingWasAtHand)
{
    SmBiosDeinit();
    // No listing has been kept yet, so this call fetches one and succeeds even without slot
    // records. The next call finds the kept listing, and then the missing records make it return
    // false.
    EXPECT_TRUE(PCIinit());
    PCI_deInit();
    EXPECT_FALSE(PCIinit());
    // The inventory is filled in spite of the false result, with the slot taken from the listing
    // alone.
    EXPECT_EQ(getPCIDeviceSlotNum(0x86, 0, 1), 4);
}

TEST_F(PciInventory, AnEmptyListingIsFetchedAgain)
{
    // An empty kept file counts as no listing, so the command is run again.
    host::write(kept_listing, "");
    EXPECT_TRUE(PCIinit());
    EXPECT_EQ(getPciDeviceCount(), 15);
}

TEST_F(PciInventory, AListingCutShortByAFailureIsNeverKept)
{
    const std::string command = "localcli hardware pci list";
    const std::string whole = host::read(host::listing(command));
    // The full text is saved first, because the script that replaces the command's output reads
    // its 4000 bytes from this copy.
    host::write("/sim/whole-pci-listing", whole);
    host::script(command, "head -c 4000 /sim/whole-pci-listing; exit 1");
    // The devices that were read are still used for this run, but the partial text must not be
    // written to the kept file, where later runs would take it for complete.
    ASSERT_TRUE(PCIinit());
    EXPECT_LT(getPciDeviceCount(), 15);
    EXPECT_THAT(host::run("ls /opt/yvk").out, testing::Not(HasSubstr("pcilist")));

    // The inventory has to be released first, as PCIinit() does not read anything again while one
    // is loaded.
    PCI_deInit();
    host::remove(host::listing(command));
    host::write(host::listing(command), whole);
    ASSERT_TRUE(PCIinit());
    EXPECT_EQ(getPciDeviceCount(), 15);
    EXPECT_EQ(host::read(kept_listing), whole);
}

TEST_F(PciInventory, AComplaintPrintedWithSuccessIsNeverKept)
{
    const std::string command = "localcli hardware pci list";
    // The command exits with 0 here, so its status gives no hint. The output itself has to be
    // recognised as no listing, or the complaint would be kept and read by later runs.
    host::fail_listing(command, 1, "Connection to the host daemon was lost\n", 0);
    PCIinit();
    EXPECT_EQ(getPciDeviceCount(), 0);
    EXPECT_THAT(host::run("ls /opt/yvk").out, testing::Not(HasSubstr("pcilist")));

    PCI_deInit();
    ASSERT_TRUE(PCIinit());
    EXPECT_EQ(getPciDeviceCount(), 15);
}

TEST_F(PciInventory, ALargeServerReadsALargeIdFileOnce)
{
    // The listing holds the last 256 products, 34744 to 34999, so their names stand at the very
    // end of the ID file. It is written as the kept listing, which spares running the command.
    constexpr int products = 35000;
    constexpr int functions = 256;
    const char* id_file = "/etc/vmware/pci.ids";
    std::string ids = "aaaa  Vendor\n";
    for (int id = 0; id < products; ++id)
        ids += text::format("\t%04x  Product %d\n", id, id);
    host::write(id_file, ids);
    std::string listing;
    for (int id = products - functions; id < products; ++id)
        listing += entry(id, 0x0200);
    host::write(kept_listing, listing);

    // Closing is watched too, because like events in a row would merge into one.
    const Fd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The watch is added after the file was written, so that writing is not counted. It does not
    // block, so a read without events fails instead of hanging.
    ASSERT_GE(::inotify_add_watch(watch.get(), id_file, IN_OPEN | IN_CLOSE), 0);
    ASSERT_TRUE(PCIinit());
    Bytes events(4096);
    // A watch on a single file reports events without a name, so each is exactly one inotify_event
    // long. Two of them are one opening and one closing; looking up each device separately would
    // give more.
    EXPECT_EQ(::read(watch.get(), events.data(), events.size()),
              ssize_t{2 * sizeof(inotify_event)});

    const auto devices = getPciDeviceInfo();
    ASSERT_THAT(devices, SizeIs(functions));
    EXPECT_EQ(devices.front().productName, "Product 34744");
    EXPECT_EQ(devices.back().productName, "Product 34999");
}

TEST(SupportedServer, NeedsTheManagementProcessorOfTheGeneration)
{
    const std::string fourth = id_lines(0x103C, 0x3307, 0x103C, 0x3381);
    const std::string fifth = id_lines(0x103C, 0x3307, 0x1590, 0x00E4);
    // A generation needs its own set of four IDs, and generation 6 has none. Four of the cases
    // change one ID of the fifth generation's set at a time. The last turns the first label into
    // "SubVendor ID", which must not pass for "Vendor ID".
    const std::tuple<std::string, int, bool> cases[] = {
        {fourth + fifth, 5, true},
        {fourth, 4, true},
        {fourth, 5, false},
        {fifth, 4, false},
        {fourth + fifth, 6, false},
        {id_lines(0x1590, 0x3307, 0x1590, 0x00E4), 5, false},
        {id_lines(0x103C, 0x3306, 0x1590, 0x00E4), 5, false},
        {id_lines(0x103C, 0x3307, 0x103C, 0x00E4), 5, false},
        {id_lines(0x103C, 0x3307, 0x1590, 0x3381), 5, false},
        {"   Sub" + fifth.substr(3), 5, false},
    };
    for (const auto& [listing, generation, expected] : cases)
        EXPECT_EQ(lists_management_processor(listing, generation), expected) << listing;
}

TEST(SupportedServer, OnlyTheMakersOwnServersNeedAKnownFamily)
{
    const auto supported = [](const char* manufacturer, const char* family) {
        SMBIOS_SYSTEM_INFORMATION system;
        system.manufacturer = manufacturer;
        system.family = family;
        return family_is_supported(system);
    };
    // The maker is recognised by a name found anywhere in the manufacturer text, and so is the
    // family. Other manufacturers pass whatever their family is.
    EXPECT_TRUE(supported("ZV Systems", "Talvane T"));
    EXPECT_TRUE(supported("ZVX", "The Vennar"));
    EXPECT_FALSE(supported("The ZVX Company", "Other"));
    EXPECT_TRUE(supported("Somebody", "Other"));
}

TEST(SupportedServer, AFailedListingIsLoggedAndNotKeptButAGoodOneIs)
{
    const std::string hosts_listing = host::listing("localcli hardware pci list");
    const std::string good = host::read(hosts_listing);
    // With nothing kept and an empty answer from the command, the check has no listing to judge by
    // and fails. That failure must not leave a file behind, or the next call would not ask the
    // command again.
    host::write(hosts_listing, "");
    EXPECT_FALSE(check_server_support());
    EXPECT_THAT(host::syslog(),
                HasSubstr("system_is_supported(): Error opening file [/opt/yvk/pcilist.txt]"));

    host::write(hosts_listing, good);
    EXPECT_TRUE(check_server_support());
    EXPECT_EQ(host::read(kept_listing), good);

    // The command gives nothing once more, but the copy kept by the previous call is enough.
    host::write(hosts_listing, "");
    EXPECT_TRUE(check_server_support());
}

TEST(SupportedServer, NeedsTheSystemRecord)
{
    // Without the device there is no manufacturer or family to judge, so the answer is no.
    host::remove(smbios_device);
    EXPECT_FALSE(check_server_support());
}

} // namespace
