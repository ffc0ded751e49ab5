// The rules that turn PCI functions and SMBIOS slot records into the values of the two PCI tables.
#pragma once

#include "common/pci/device.h"
#include "common/smbios/records.h"

#include <span>
#include <vector>

struct qvrSePciSlotTable_entry {
    enum class SlotType { other = 1, pci_express = 6 };
    // These two columns only tell a present function from an empty slot.
    enum class ExtendedInfo { function = 0, empty_slot = 2 };
    enum class CurrentMode { function = 1, empty_slot = 2 };

    int qvrSePciSlotBusNumberIndex = 0;
    int qvrSePciSlotDeviceNumberIndex = 0;
    int qvrSePciSlotFuncNumberIndex = 0;
    int qvrSePciPhysSlot = 0;
    std::string qvrSePciSlotSubSystemID;
    std::string qvrSePciSlotBoardName;
    int qvrSePciSlotWidth = 0;
    ExtendedInfo qvrSePciSlotExtendedInfo = ExtendedInfo::function;
    SlotType qvrSePciSlotType = SlotType::other;
    CurrentMode qvrSePciSlotCurrentMode{};
};

// The boards, then the empty expansion slots. Of two entries for one place the first counts.
std::vector<qvrSePciSlotTable_entry> list_pci_slots(std::span<const PCIDevice> functions,
                                                    std::span<const SMBIOS_SYSTEMSLOT> slots);

const char* get_pci_class_desc(int base_class, int subclass);
