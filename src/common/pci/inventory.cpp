#include "common/pci/inventory.h"

#include "common/pci/listing.h"
#include "common/pci/names.h"
#include "common/pci/slots.h"
#include "common/smbios/smbios.h"

#include <malloc.h>

namespace {

struct State {
    bool initialised = false;
    SlotMap slots;
    std::vector<PCIDevice> devices;
} state;

SlotMap getPCISlotTableFromSmBios()
{
    return SlotMap(getSmbiosRecordsByType<SMBIOS_SYSTEMSLOT>());
}

bool take_inventory()
{
    state.slots = getPCISlotTableFromSmBios();
    const PciListing listing = read_pci_listing();
    state.devices = getPCIDevicesFrom_HDWARE_PCI_LIST(listing.text);
    for (PCIDevice& device : state.devices)
        state.slots.assign_slot(device);
    name_devices(state.devices);
    return listing.command_status ? *listing.command_status >= 0 : !state.slots.empty();
}

} // namespace

bool PCIinit()
{
    if (state.initialised)
        return false;
    state.initialised = true;
    const bool complete = take_inventory();
    // The allocator would hold on to the megabytes that the ID files took, in every process.
    ::malloc_trim(0);
    return complete;
}

void PCI_deInit()
{
    state = {};
}

std::vector<PCIDevice> getPciDeviceInfo(int classCode)
{
    std::vector<PCIDevice> found;
    for (const PCIDevice& device : state.devices)
        if (classCode == any_pci_class || device.classCode == classCode)
            found.push_back(device);
    return found;
}

int getPciDeviceCount(int classCode)
{
    return static_cast<int>(getPciDeviceInfo(classCode).size());
}

std::optional<PCIDevice> getPCIDevice(int bus, int device, int function)
{
    for (const PCIDevice& found : state.devices)
        if (found.busNum == bus && found.deviceNum == device && found.functionNum == function)
            return found;
    return std::nullopt;
}

std::optional<int> getPCIDeviceSlotNum(int bus, int device, int function)
{
    const auto found = getPCIDevice(bus, device, function);
    return found ? std::optional(found->slot) : std::nullopt;
}

int getPCISlotNum(int bus, int device)
{
    return state.slots.slot_id(bus, device);
}
