#include "common/mib/date_and_time.h"
#include "common/mib/table.h"
#include "common/smbios/smbios.h"
#include "common/util/text.h"
#include "entityMIB/entity.h"

namespace {

struct entmibphys_str {
    std::string entPhysicalDescr;
    std::string entPhysicalFWRev;
    std::string entPhysicalSerialNum;
    std::string entPhysicalMfgName;
    std::string entPhysicalModelName;
    mib::DateAndTime entPhysicalMfgDate{};
    std::string entPhysicalUris;
};

constexpr std::size_t serial_number_width = 31;

mib::Table<entmibphys_str> physical;

// All zeros unless it has the form mm/dd/yyyy.
mib::DateAndTime release_date(std::string_view date)
{
    const std::vector<std::string_view> pieces = text::split(date, '/');
    if (pieces.size() != 3 || pieces[2].size() != 4)
        return {};
    return mib::date_and_time(text::number(pieces[2]), text::number(pieces[0]),
                              text::number(pieces[1]));
}

entmibphys_str get_entphysdata()
{
    const auto systems = getSmbiosRecordsByType<SMBIOS_SYSTEM_INFORMATION>();
    const auto bioses = getSmbiosRecordsByType<SMBIOS_BIOS_INFORMATION>();
    const auto systemInfo = systems.empty() ? SMBIOS_SYSTEM_INFORMATION{} : systems.front();
    const auto biosInfo =
        systems.empty() || bioses.empty() ? SMBIOS_BIOS_INFORMATION{} : bioses.front();
    return {
        .entPhysicalDescr = systemInfo.manufacturer + " " + systemInfo.productName,
        .entPhysicalFWRev = biosInfo.version,
        .entPhysicalSerialNum = text::cut(systemInfo.serialNumber, serial_number_width),
        .entPhysicalMfgName = systemInfo.manufacturer,
        .entPhysicalModelName = systemInfo.productName,
        .entPhysicalMfgDate = release_date(biosInfo.releaseDate),
        .entPhysicalUris = "urn:uuid:" + systemInfo.systemUUID,
    };
}

void netsnmp_arch_entityPhysical_container_load(mib::Rows<entmibphys_str>& rows)
{
    rows[mib::index(1)] = get_entphysdata();
}

} // namespace

void init_entityPhysical()
{
    using Row = entmibphys_str;
    constexpr int class_backplane = 4;
    constexpr int no_position = -1;
    constexpr int truth_value_true = 1;
    physical.serve({
        .name = "entityPhysical",
        .oid = mib::mib2({47, 1, 1, 1}),
        .cache = {1200s, mib::cache::on_demand},
        .load = netsnmp_arch_entityPhysical_container_load,
        .columns =
            {
                {1, mib::integer(1)}, // entPhysicalIndex
                {2, mib::octets(&Row::entPhysicalDescr)},
                {3, mib::object_id(mib::zeroDotZero())}, // entPhysicalVendorType
                {4, mib::integer(0)},                    // entPhysicalContainedIn
                {5, mib::integer(class_backplane)},      // entPhysicalClass
                {6, mib::integer(no_position)},          // entPhysicalParentRelPos
                {7, mib::octets("smbios")},              // entPhysicalName
                {8, mib::octets("")},                    // entPhysicalHWRev
                {9, mib::octets(&Row::entPhysicalFWRev)},
                {10, mib::octets("")}, // entPhysicalSWRev
                {11, mib::octets(&Row::entPhysicalSerialNum)},
                {12, mib::octets(&Row::entPhysicalMfgName)},
                {13, mib::octets(&Row::entPhysicalModelName)},
                {14, mib::octets("")},                // entPhysicalAlias
                {15, mib::octets("")},                // entPhysicalAssetID
                {16, mib::integer(truth_value_true)}, // entPhysicalIsFRU
                {17, mib::octets(&Row::entPhysicalMfgDate)},
                {18, mib::octets(&Row::entPhysicalUris)},
            },
    });
}
