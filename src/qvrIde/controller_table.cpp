/*
 * Serves the SATA controller as a table of at most one row. The loader asks getSataHosts for the
 * PCI device and stores it under a fixed index; when there is none, it adds no row. The columns
 * are the device's slot, texts made from the device, and constants.
 */
#include "qvrIde/controller_table.h"

#include "common/mib/condition.h"
#include "common/mib/table.h"
#include "common/util/text.h"
#include "qvrIde/data_access/sata_data.h"

namespace {

using Row = PCIDevice;

constexpr std::size_t model_width = 79;

mib::Table<Row> controllers;

void netsnmp_arch_idecntlr_container_load(mib::Rows<Row>& rows)
{
    // Column 1 reports this same constant, so the key and the index column agree.
    if (const auto host = getSataHosts())
        rows[mib::index(sata_controller_index)] = *host;
}

std::string qvrIdeControllerModel(const Row& row)
{
    return text::cut(row.productName, model_width);
}

std::string qvrIdeControllerHwLocation(const Row& row)
{
    // Slot 3 gives "Slot 3"; the bare number is in column 5.
    return text::format("Slot %d", row.slot);
}

std::string qvrIdeControllerPciLocation(const Row& row)
{
    return pci::location(row.busNum, row.deviceNum, row.functionNum);
}

} // namespace

void initialize_table_qvrIdeControllerTable()
{
    // The condition and status columns are constants: a row tells that the controller was found,
    // not that its health was looked at.
    controllers.serve({
        .name = "qvrIdeControllerTable",
        .oid = mib::enterprise({14, 2, 3, 1}),
        .cache = {300s, mib::cache::preload},
        .load = netsnmp_arch_idecntlr_container_load,
        .columns =
            {
                {1, mib::integer(sata_controller_index)}, // qvrIdeControllerIndex
                {2, mib::integer(Condition::ok)},         // qvrIdeControllerOverallCondition
                {3, mib::octets(&qvrIdeControllerModel)},
                {4, mib::octets("")},             // qvrIdeControllerFwRev
                {5, mib::integer(&Row::slot)},    // qvrIdeControllerSlot
                {6, mib::integer(Condition::ok)}, // qvrIdeControllerStatus
                {7, mib::integer(Condition::ok)}, // qvrIdeControllerCondition
                {8, mib::octets("")},             // qvrIdeControllerSerialNumber
                {9, mib::octets(&qvrIdeControllerHwLocation)},
                {10, mib::octets(&qvrIdeControllerPciLocation)},
            },
    });
}
