// Which slot a PCI device sits in, according to the SMBIOS slot records.
#pragma once

#include "common/pci/device.h"
#include "common/smbios/records.h"

#include <vector>

class SlotMap {
public:
    SlotMap() = default;
    // Records without a PCI address are left out.
    explicit SlotMap(std::vector<SMBIOS_SYSTEMSLOT> records);

    bool empty() const { return slots_.empty(); }
    // 0 when the device is in no slot. All functions of a device share its slot.
    int slot_id(int bus, int device) const;
    // Sets the slot type, and puts the firmware's slot number, if any, in place of the listing's.
    void assign_slot(PCIDevice& device) const;

private:
    const SMBIOS_SYSTEMSLOT* find(int bus, int device) const;

    std::vector<SMBIOS_SYSTEMSLOT> slots_;
};
