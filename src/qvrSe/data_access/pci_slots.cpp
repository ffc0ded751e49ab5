#include "qvrSe/data_access/pci_slots.h"

#include "common/util/text.h"

namespace {

using Entry = qvrSePciSlotTable_entry;

// SMBIOS codes.
constexpr int usage_unknown = 2;
constexpr int usage_available = 3;
constexpr int first_express_type = 165;

constexpr int width_unknown = 2;

constexpr const char* software_raid_name = "ZV Embedded Software RAID";
constexpr const char* software_raid_name_mox5 = "ZVX Embedded Software RAID";

bool is_expansion_slot(const SMBIOS_SYSTEMSLOT& slot)
{
    return text::contains_any(slot.slotDesignation, {"PCI", "Mezzanine"});
}

// The MIB's widths are SMBIOS's, less two.
int width_of(const SMBIOS_SYSTEMSLOT& slot)
{
    return slot.dataBusWidth - 2;
}

int get_pci_width(std::span<const SMBIOS_SYSTEMSLOT> slots, int number)
{
    for (const SMBIOS_SYSTEMSLOT& slot : slots)
        if (is_expansion_slot(slot) && slot.slotID == number)
            return width_of(slot);
    return width_unknown;
}

Entry::SlotType get_pci_slot_type(int code)
{
    return code < first_express_type ? Entry::SlotType::other : Entry::SlotType::pci_express;
}

// Some of the chipset's later functions are controllers in their own right.
bool is_board(const PCIDevice& function)
{
    return function.functionNum == 0 || is_software_raid(function) ||
           function.subClassCode == pci::subclass_sata;
}

std::string board_name(const PCIDevice& function)
{
    if (!is_software_raid(function))
        return function.productName;
    return function.subsystemID == pci::subsystem_mox5 ? software_raid_name_mox5
                                                       : software_raid_name;
}

Entry board_entry(const PCIDevice& function, std::span<const SMBIOS_SYSTEMSLOT> slots)
{
    return {
        .qvrSePciSlotBusNumberIndex = function.busNum,
        .qvrSePciSlotDeviceNumberIndex = function.deviceNum,
        .qvrSePciSlotFuncNumberIndex = function.functionNum,
        .qvrSePciPhysSlot = function.slot,
        .qvrSePciSlotSubSystemID = text::format("%04X%04X", function.vendorID, function.deviceID),
        .qvrSePciSlotBoardName = board_name(function),
        .qvrSePciSlotWidth = get_pci_width(slots, function.slot),
        .qvrSePciSlotExtendedInfo = Entry::ExtendedInfo::function,
        .qvrSePciSlotType = get_pci_slot_type(function.slotType),
        .qvrSePciSlotCurrentMode = Entry::CurrentMode::function,
    };
}

Entry empty_entry(const SMBIOS_SYSTEMSLOT& slot)
{
    return {
        .qvrSePciSlotBusNumberIndex = slot.busNum,
        .qvrSePciSlotDeviceNumberIndex = slot.device(),
        .qvrSePciSlotFuncNumberIndex = slot.function(),
        .qvrSePciPhysSlot = slot.slotID,
        .qvrSePciSlotSubSystemID = std::string(8, '\xFF'),
        .qvrSePciSlotBoardName =
            slot.currentUsage == usage_unknown ? "(No PCI Bus Controller)" : "(Empty)",
        .qvrSePciSlotWidth = width_of(slot),
        .qvrSePciSlotExtendedInfo = Entry::ExtendedInfo::empty_slot,
        .qvrSePciSlotType = get_pci_slot_type(slot.slotType),
        .qvrSePciSlotCurrentMode = Entry::CurrentMode::empty_slot,
    };
}

struct PciClass {
    int code;
    const char* description;
    std::array<const char*, 9> subclasses{};
};

constexpr PciClass pci_classes[] = {
    {pci::class_storage,
     "Storage Controller",
     {"SCSI Controller", "IDE Controller", "Floppy disk controller", "IPI controller",
      "RAID Controller", "ATA with ADMA Controller", "SATA Contrller", "SAS Controller",
      "SSD Controller"}},
    {pci::class_network,
     "Network Controller",
     {"Ethernet Controller", "Token ring", "FDDI Controller", "ATM controller"}},
    {pci::class_display,
     "Display Controller",
     {"VGA/8514 Compatible Controller", "XGA Controller"}},
    {pci::class_multimedia, "Multimedia Device", {"Video device", "Audio device"}},
    {pci::class_memory, "Memory Controller", {"RAM Controller", "Flash memory controller"}},
    {pci::class_bridge, "Bridge Device", {"Host/PCI bridge", "PCI/ISA bridge"}},
    {pci::class_system_peripheral, "Base System Peripheral"},
    {pci::class_serial_bus,
     "Serial Bus Controller",
     {"Firewire Controller", "ACCESS bus Controller", "SSA Controller", "USB Controller"}},
    {pci::class_signal_processing, "Signal Processing Controller"},
};

} // namespace

std::vector<Entry> list_pci_slots(std::span<const PCIDevice> functions,
                                  std::span<const SMBIOS_SYSTEMSLOT> slots)
{
    // Without an inventory nothing is known to be empty either.
    if (functions.empty())
        return {};

    std::vector<Entry> entries;
    for (auto function = functions.rbegin(); function != functions.rend(); ++function)
        if (is_board(*function))
            entries.push_back(board_entry(*function, slots));
    for (const SMBIOS_SYSTEMSLOT& slot : slots)
        if (is_expansion_slot(slot) &&
            (slot.currentUsage == usage_unknown || slot.currentUsage == usage_available))
            entries.push_back(empty_entry(slot));
    return entries;
}

const char* get_pci_class_desc(int base_class, int subclass)
{
    const auto* found = std::ranges::find(pci_classes, base_class, &PciClass::code);
    if (found == std::end(pci_classes))
        return "Other";
    const bool listed =
        subclass >= 0 && subclass < std::ssize(found->subclasses) && found->subclasses[subclass];
    return listed ? found->subclasses[subclass] : found->description;
}
