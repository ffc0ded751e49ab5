// The host's PCI listing, and an ID file searched for the devices in it.
#include "common/pci/id_file.h"
#include "common/pci/listing.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view listing = fuzz::text(data, size);
    std::vector<PciIds> wanted;
    for (const PCIDevice& device : getPCIDevicesFrom_HDWARE_PCI_LIST(listing))
        wanted.push_back(
            {device.vendorID, device.deviceID, device.subsystemVendorID, device.subsystemID});
    wanted.push_back({0x8086, 0x1572, -1, -1});
    search_id_file(listing, wanted);
    return 0;
}
