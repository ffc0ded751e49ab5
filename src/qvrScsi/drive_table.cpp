#include "qvrScsi/drive_table.h"

#include "common/mib/notification.h"
#include "common/mib/table.h"
#include "qvrScsi/data_access/readings.h"
#include "qvrScsi/data_access/sas_data.h"
#include "qvrScsi/hba_table.h"

#include <utility>

namespace {

constexpr int drive_status_change = 5022;

struct qvrSasPhyDrvTable_entry : PHYDRV, DriveReadings {
    // As it was when the row was made, or when the controller first told its place.
    HbaInfo hba;
};
using Row = qvrSasPhyDrvTable_entry;

struct State {
    mib::Table<Row> drives;
} state;

void load_Disk_Data(Row& row, PHYDRV& drive)
{
    static_cast<DriveReadings&>(row) = read_drive(drive);
    apply_wear(drive, row.wear_status);
    static_cast<PHYDRV&>(row) = drive;
}

// True when the drive is to be announced. One that is added later is, even when it is well; one
// that was there at start is taken as well until its first reading.
bool update(mib::Rows<Row>& rows, const mib::Oid& index, const HbaInfo& hba, PHYDRV& drive)
{
    const auto [row, is_new] = rows.try_emplace(index);
    if (is_new)
        drive.OldStatus = drive.present_at_start ? DriveStatus::ok : DriveStatus::other;
    if (is_new || !row->second.hba.located)
        row->second.hba = hba;
    load_Disk_Data(row->second, drive);
    return std::exchange(drive.OldStatus, drive.Status) != drive.Status;
}

void SendSasTrap(const mib::Oid& index, const Row& row)
{
    mib::notify(
        drive_status_change, row.condition(),
        mib::concatenate(hba_location_varbind(row.hba),
                         state.drives.varbinds(index, row, {3, 1, 2, 5, 16, 4, 7, 10, 17})));
}

void netsnmp_arch_sasphydrv_container_load(mib::Rows<Row>& rows, const mib::ModuleStatus& status)
{
    Condition DiskCondition = Condition::ok;
    std::vector<mib::Oid> changed;
    for (SASHBA& hba : getSasData()) {
        for (PHYDRV& drive : hba.drives) {
            if (!drive.read)
                continue;
            const mib::Oid index = mib::index(qvrSasHbaIndex(hba.info), drive.Index);
            if (update(rows, index, hba.info, drive))
                changed.push_back(index);
            DiskCondition = std::max(DiskCondition, drive.condition());
        }
    }
    status.set_condition(DiskCondition);

    if (!changed.empty())
        send_host_config_chg_to_Mox("QVRSCSI");
    for (const mib::Oid& index : changed)
        SendSasTrap(index, rows.at(index));
}

int qvrSasPhyDrvHbaIndex(const Row& row)
{
    return qvrSasHbaIndex(row.hba);
}

int qvrSasPhyDrvRotationalSpeed(const Row& row)
{
    constexpr int other = 1;
    constexpr int not_rotating = 5;
    return row.mediaType == MediaType::solid_state ? not_rotating : other;
}

Placement qvrSasPhyDrvPlacement(const Row& row)
{
    return placement(row.drvLocationStr);
}

} // namespace

void initialize_table_qvrSasPhyDrvTable(const mib::ModuleStatus& status)
{
    state.drives.serve(
        {
            .name = "qvrSasPhyDrvTable",
            .oid = mib::enterprise({5, 5, 2, 1}),
            .cache = {120s, mib::cache::preload_and_keep_rows},
            .load = [status](auto& rows) { netsnmp_arch_sasphydrv_container_load(rows, status); },
            .columns =
                {
                    {1, mib::integer(&qvrSasPhyDrvHbaIndex)},
                    {2, mib::integer(&Row::Index)},         // qvrSasPhyDrvIndex
                    {3, mib::octets(&Row::drvLocationStr)}, // qvrSasPhyDrvLocationString
                    {4, mib::octets(&Row::model)},          // qvrSasPhyDrvModel
                    {5, mib::integer(&Row::Status)},        // qvrSasPhyDrvStatus
                    {6, mib::integer(&Row::condition)},     // qvrSasPhyDrvCondition
                    {7, mib::octets(&Row::fwrev)},          // qvrSasPhyDrvFWRev
                    {8, mib::integer(&Row::driveSize)},     // qvrSasPhyDrvSize
                    {9, mib::counter(0)},                   // qvrSasPhyDrvUsedReallocs
                    {10, mib::octets(&Row::serialnum)},     // qvrSasPhyDrvSerialNumber
                    {11, mib::integer(&Row::MemberLogDrv)}, // qvrSasPhyDrvMemberLogDrv
                    {12, mib::integer(&qvrSasPhyDrvRotationalSpeed)},
                    {13, mib::octets(&Row::OsName)}, // qvrSasPhyDrvOsName
                    {14, mib::integer(&qvrSasPhyDrvPlacement)},
                    {15, mib::integer(2)},                    // qvrSasPhyDrvHotPlug
                    {16, mib::integer(&Row::driveType)},      // qvrSasPhyDrvType
                    {17, mib::octets(&Row::sasAddress)},      // qvrSasPhyDrvSasAddress
                    {18, mib::integer(&Row::mediaType)},      // qvrSasPhyDrvMediaType
                    {19, mib::integer(&Row::wear_status)},    // qvrSasPhyDrvSSDWearStatus
                    {20, mib::counter(&Row::power_on_hours)}, // qvrSasPhyDrvPowerOnHours
                    {21, mib::gauge(&Row::percent_used)},     // qvrSasPhyDrvSSDPercntEndrnceUsed
                    {22,
                     mib::counter(&Row::remaining_hours)}, // qvrSasPhyDrvSSDEstTimeRemainingHours
                    {23, mib::integer(1)},                 // qvrSasPhyDrvAuthenticationStatus
                    {24, mib::integer(0)},                 // qvrSasPhyDrvVeltracAppFWRev
                    {25, mib::integer(0)},                 // qvrSasPhyDrvVeltracBootldrFWRev
                    {26, mib::gauge(&Row::temperature)},   // qvrSasPhyDrvCurrTemperature
                    {27, mib::gauge(&Row::threshold)},     // qvrSasPhyDrvTemperatureThreshold
                    {28, mib::octets("")},                 // qvrSasPhyDrvSsBoxModel
                    {29, mib::octets("")},                 // qvrSasPhyDrvSsBoxFwRev
                    {30, mib::octets("")},                 // qvrSasPhyDrvSsBoxVendor
                    {31, mib::octets("")},                 // qvrSasPhyDrvSsBoxSerialNumber
                },
        });
}

void load_sas_drives()
{
    state.drives.load();
}
