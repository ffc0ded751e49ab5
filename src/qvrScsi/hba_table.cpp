#include "qvrScsi/hba_table.h"

#include "common/mib/table.h"
#include "common/pci/device.h"
#include "common/util/text.h"
#include "qvrScsi/data_access/sas_data.h"

namespace {

using Row = HbaInfo;

constexpr std::size_t firmware_width = 16;
constexpr std::size_t bios_width = 31;

mib::Table<Row> controllers;

void netsnmp_arch_sashba_container_load(mib::Rows<Row>& rows)
{
    // A controller that has not answered yet would be served with made-up values.
    for (const SASHBA& hba : getSasData())
        if (hba.info.described)
            rows[mib::index(qvrSasHbaIndex(hba.info))] = hba.info;
}

std::string qvrSasHbaFwVersion(const Row& row)
{
    return text::cut(row.FWpackageVersion, firmware_width);
}

std::string qvrSasHbaBiosVersion(const Row& row)
{
    return text::cut(row.BiosVersion, bios_width);
}

// Empty while the controller has not told where it is.
std::string qvrSasHbaPciLocation(const Row& row)
{
    if (!row.located)
        return "";
    return pci::location(row.address.bus, row.address.device, row.address.function);
}

} // namespace

void initialize_table_qvrSasHbaTable()
{
    controllers.serve({
        .name = "qvrSasHbaTable",
        .oid = mib::enterprise({5, 5, 1, 1}),
        .cache = {120s, mib::cache::preload},
        .load = netsnmp_arch_sashba_container_load,
        .columns =
            {
                {1, mib::integer(&qvrSasHbaIndex)},
                {2, mib::octets(&Row::HWLocation)},        // qvrSasHbaHwLocation
                {3, mib::integer(&Row::Model)},            // qvrSasHbaModel
                {4, mib::integer(Condition::ok)},          // qvrSasHbaStatus
                {5, mib::integer(Condition::ok)},          // qvrSasHbaCondition
                {6, mib::integer(&Row::OverallCondition)}, // qvrSasHbaOverallCondition
                {7, mib::octets(&Row::serialNo)},          // qvrSasHbaSerialNumber
                {8, mib::octets(&qvrSasHbaFwVersion)},
                {9, mib::octets(&qvrSasHbaBiosVersion)},
                {10, mib::octets(&qvrSasHbaPciLocation)},
            },
    });
}

int qvrSasHbaIndex(const HbaInfo& hba)
{
    return hba.Index + 1;
}

mib::Varbinds hba_location_varbind(const HbaInfo& hba)
{
    return controllers.varbinds(mib::index(qvrSasHbaIndex(hba)), hba, {2});
}
