// Both tables describe the hardware as it was when the daemon started.

#include "common/mib/objects.h"
#include "common/mib/table.h"
#include "common/pci/inventory.h"
#include "common/smbios/smbios.h"
#include "qvrSe/data_access/pci_slots.h"
#include "qvrSe/tables.h"

namespace {

constexpr mib::Cache pci_cache{1200s, mib::cache::on_demand};
constexpr int vendor_zv_early = 0x0E11;

mib::Table<qvrSePciSlotTable_entry> slots;
mib::Table<PCIDevice> functions;

void netsnmp_arch_pcislot_container_load(mib::Rows<qvrSePciSlotTable_entry>& rows)
{
    for (const auto& entry :
         list_pci_slots(getPciDeviceInfo(), getSmbiosRecordsByType<SMBIOS_SYSTEMSLOT>()))
        rows.try_emplace(mib::index(entry.qvrSePciSlotBusNumberIndex,
                                    entry.qvrSePciSlotDeviceNumberIndex,
                                    entry.qvrSePciSlotFuncNumberIndex, entry.qvrSePciPhysSlot),
                         entry);
}

void netsnmp_arch_pcifunc_container_load(mib::Rows<PCIDevice>& rows)
{
    for (PCIDevice& function : getPciDeviceInfo()) {
        // The maker's network adapters go by their own IDs, not by their chip's.
        if (function.classCode == pci::class_network &&
            (function.subsystemVendorID == pci::vendor_zv ||
             function.subsystemVendorID == vendor_zv_early)) {
            function.vendorID = function.subsystemVendorID;
            function.deviceID = function.subsystemID;
        }
        rows[mib::index(function.busNum, function.deviceNum, function.functionNum)] = function;
    }
}

// In the order of the register in configuration space.
std::string qvrSePciFunctClassCode(const PCIDevice& function)
{
    return {static_cast<char>(function.progIF), static_cast<char>(function.subClassCode),
            static_cast<char>(function.classCode)};
}

const char* qvrSePciFunctClassDescription(const PCIDevice& function)
{
    return get_pci_class_desc(function.classCode, function.subClassCode);
}

int qvrSePciFunctDevStatus(const PCIDevice& function)
{
    constexpr int enabled = 2;
    constexpr int disabled = 3;
    return function.status & pci::status_capabilities ? enabled : disabled;
}

} // namespace

void initialize_table_qvrSePciSlotTable()
{
    using Row = qvrSePciSlotTable_entry;
    slots.serve({
        .name = "qvrSePciSlotTable",
        .oid = mib::qvrSePciSlotTable(),
        .cache = pci_cache,
        .load = netsnmp_arch_pcislot_container_load,
        .columns =
            {
                {1, mib::integer(&Row::qvrSePciSlotBusNumberIndex)},
                {2, mib::integer(&Row::qvrSePciSlotDeviceNumberIndex)},
                {3, mib::integer(&Row::qvrSePciPhysSlot)},
                {4, mib::octets(&Row::qvrSePciSlotSubSystemID)},
                {5, mib::octets(&Row::qvrSePciSlotBoardName)},
                {6, mib::integer(&Row::qvrSePciSlotWidth)},
                {8, mib::integer(&Row::qvrSePciSlotExtendedInfo)},
                {9, mib::integer(&Row::qvrSePciSlotType)},
                {10, mib::integer(&Row::qvrSePciSlotCurrentMode)},
                {11, mib::integer(0)},  // qvrSePciMaxSlotSpeed
                {12, mib::integer(-1)}, // qvrSePciXMaxSlotSpeed
                {13, mib::integer(0)},  // qvrSePciCurrentSlotSpeed
            },
    });
}

void initialize_table_qvrSePciFunctTable()
{
    using Row = PCIDevice;
    functions.serve({
        .name = "qvrSePciFunctTable",
        .oid = mib::enterprise({1, 2, 13, 2}),
        .cache = pci_cache,
        .load = netsnmp_arch_pcifunc_container_load,
        .columns =
            {
                {1, mib::integer(&Row::busNum)},      // qvrSePciFunctBusNumberIndex
                {2, mib::integer(&Row::deviceNum)},   // qvrSePciFunctDeviceNumberIndex
                {3, mib::integer(&Row::functionNum)}, // qvrSePciFunctIndex
                {4, mib::octets(qvrSePciFunctClassCode)},
                {5, mib::octets(qvrSePciFunctClassDescription)},
                {6, mib::integer(&Row::deviceID)},   // qvrSePciFunctDeviceID
                {7, mib::integer(&Row::vendorID)},   // qvrSePciFunctVendorID
                {8, mib::integer(&Row::revisionID)}, // qvrSePciFunctRevID
                {9, mib::integer(&Row::IRQ)},        // qvrSePciFunctIntLine
                {10, mib::integer(qvrSePciFunctDevStatus)},
            },
    });
}
