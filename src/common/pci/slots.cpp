#include "common/pci/slots.h"

namespace {

constexpr std::uint8_t no_address = 0xFF;
constexpr int slot_type_other = 1;

} // namespace

SlotMap::SlotMap(std::vector<SMBIOS_SYSTEMSLOT> records) : slots_(std::move(records))
{
    std::erase_if(slots_, [](const SMBIOS_SYSTEMSLOT& slot) {
        return slot.busNum == no_address || slot.devFuncNum == no_address;
    });
}

int SlotMap::slot_id(int bus, int device) const
{
    const SMBIOS_SYSTEMSLOT* slot = find(bus, device);
    return slot ? slot->slotID : 0;
}

void SlotMap::assign_slot(PCIDevice& device) const
{
    const SMBIOS_SYSTEMSLOT* slot = find(device.busNum, device.deviceNum);
    if (slot && slot->slotID != 0) {
        device.slot = slot->slotID;
        device.slotType = slot->slotType;
    } else {
        device.slotType = slot_type_other;
    }
}

const SMBIOS_SYSTEMSLOT* SlotMap::find(int bus, int device) const
{
    for (const SMBIOS_SYSTEMSLOT& slot : slots_)
        if (slot.busNum == bus && slot.device() == device)
            return &slot;
    return nullptr;
}
