#include "qvrScsi/data_access/controller.h"

#include "common/pci/inventory.h"
#include "common/util/text.h"
#include "qvrScsi/data_access/storelib_client.h"

#include <set>
#include <utility>

namespace {

using Addresses = std::vector<MR_PD_ADDRESS>;

// A busy controller may turn a query down, which says nothing about its drives. So one failure
// leaves them as they were; the second in a row is believed.
bool is_first_failure(bool failed, bool& failed_last_time)
{
    return !std::exchange(failed_last_time, failed) && failed;
}

int model_code(const MR_CTRL_INFO& info)
{
    constexpr int own_subsystem = 0x022C;
    constexpr int own_model = 14;
    constexpr int generic_model = 2;
    return info.pci.subVendorId == pci::vendor_zvx && info.pci.subDeviceId == own_subsystem
               ? own_model
               : generic_model;
}

void GetHBASlot(HbaInfo& hba)
{
    constexpr std::uint8_t unknown_slot = 255;
    const auto slot = static_cast<std::uint8_t>(getPCISlotNum(hba.address.bus, hba.address.device));
    hba.HWLocation = slot == unknown_slot ? "" : text::format("Slot %d", slot);
}

// Gives the number of drives that are present. A query that fails leaves what an earlier one gave.
std::optional<std::uint32_t> GetHBAInfo(HbaInfo& hba)
{
    const auto info = GetCtrlInfoFunc(hba.Index);
    if (const auto driver = GetDriverVersion(hba.Index)) {
        hba.driverName = bytes::text(driver->driverName);
        hba.driverVersion = bytes::text(driver->driverVersion);
    }
    if (const auto place = GetPCIInfo(hba.Index)) {
        hba.address = {place->busNumber, place->deviceNumber, place->functionNumber};
        hba.located = true;
    }
    if (hba.located)
        GetHBASlot(hba);
    if (!info)
        return std::nullopt;

    hba.serialNo = bytes::text(info->serialNo);
    hba.productName = bytes::text(info->productName);
    hba.FWpackageVersion = bytes::text(info->packageVersion);
    hba.BiosVersion = bytes::text(info->imageComponent[0].version);
    hba.Model = model_code(*info);
    hba.described = true;
    return info->pdDiskPresentCount;
}

std::optional<Addresses> list_drives(int ctrl, std::optional<std::uint32_t> driveCount)
{
    if (!driveCount)
        return std::nullopt;
    return *driveCount == 0 ? Addresses() : GetPDListFunc(ctrl);
}

const MR_PD_ADDRESS* FindPdinList(const Addresses& addresses, std::uint16_t enclDeviceId,
                                  std::uint16_t deviceId)
{
    const bool is_the_enclosure = deviceId == enclDeviceId;
    for (const MR_PD_ADDRESS& address : addresses)
        if (address.enclDeviceId == enclDeviceId && address.deviceId == deviceId)
            return is_the_enclosure ? nullptr : &address;
    return nullptr;
}

// A drive keeps its record while it stays in its place, be it under another device ID. One that
// comes back to the place that it left takes its old index, and so its old row, as it would at a
// fresh start: the table holds one row for each drive.
PHYDRV& find_or_add_drive(SASHBA& hba, const MR_PD_ADDRESS& address, const std::set<int>& present)
{
    for (PHYDRV& drive : hba.drives)
        if (drive.enclDeviceId == address.enclDeviceId && drive.deviceId == address.deviceId)
            return drive;
    const DrivePlace place{address.enclDeviceId, address.slotNumber};
    for (PHYDRV& drive : hba.drives) {
        if (DrivePlace{drive.enclDeviceId, drive.slotNumber} == place &&
            !present.contains(drive.Index)) {
            drive.deviceId = address.deviceId;
            return drive;
        }
    }

    // It takes its index now, so that a drive whose first query fails keeps its place.
    const auto left = hba.left.extract(place);
    const int index = left ? left.mapped() : ++hba.NextIndex;
    const auto after = std::ranges::upper_bound(hba.drives, index, {}, &PHYDRV::Index);
    PHYDRV& drive = *hba.drives.emplace(after);
    drive.Index = index;
    drive.enclDeviceId = address.enclDeviceId;
    drive.deviceId = address.deviceId;
    drive.slotNumber = address.slotNumber;
    drive.present_at_start = !hba.drives_listed;
    return drive;
}

// The address list gives a drive's place and SAS address; the rest is the drive's own answer.
void refresh_drive(int ctrl, PHYDRV& drive, const STORBOX& box, const MR_PD_ADDRESS& address)
{
    drive.slotNumber = address.slotNumber;
    drive.sasAddress = FormatSASAddr(address.sasAddr[0]);
    const auto info = GetPDInfo(ctrl, drive.deviceId);
    if (is_first_failure(!info, drive.went_unanswered))
        return;
    drive.read = true;
    if (!info)
        return set_unanswered(drive);

    drive.drvLocationStr =
        text::format("%s Box %d Bay %d", box.portName.c_str(), info->boxNumber, address.slotNumber);
    UpdatePhyDrvData(drive, *info, GetLDOfPD(ctrl, drive.deviceId) > 0);
}

// Gives the indexes of the drives that are present.
std::set<int> GetDisksInfo(SASHBA& hba, const Addresses& addresses)
{
    std::set<int> present;
    for (const STORBOX& box : hba.boxes) {
        for (const std::uint16_t id : box.drive_ids()) {
            if (const MR_PD_ADDRESS* address = FindPdinList(addresses, box.deviceId, id)) {
                PHYDRV& drive = find_or_add_drive(hba, *address, present);
                refresh_drive(hba.info.Index, drive, box, *address);
                present.insert(drive.Index);
            }
        }
    }
    return present;
}

// A missing drive that no logical drive counts on is forgotten, but not before it was announced: a
// request for the controller table can put a second refresh ahead of the drive table's next load.
// One that was never read had nothing to announce. Its index waits for it at its place.
void UpdatePhyDrvList(SASHBA& hba, const std::set<int>& present)
{
    std::erase_if(hba.drives, [&](const PHYDRV& drive) {
        if (present.contains(drive.Index))
            return false;
        const bool forgotten = !drive.read || (drive.MemberLogDrv == Membership::non_member &&
                                               drive.Status == missing_status(drive.Status) &&
                                               drive.Status == drive.OldStatus);
        if (forgotten)
            hba.left[{drive.enclDeviceId, drive.slotNumber}] = drive.Index;
        return forgotten;
    });
    for (PHYDRV& drive : hba.drives)
        if (!present.contains(drive.Index))
            drive.Status = missing_status(drive.Status);
}

} // namespace

void UpdateSasData(SASHBA& hba)
{
    const auto driveCount = GetHBAInfo(hba.info);
    if (GetStorBoxInfo(hba.info.Index, hba.boxes))
        hba.boxes_listed = true;
    // Drives are placed by their controller and their enclosure, and the first list of them is
    // what was there at start: none of it is taken from queries that have not been answered yet.
    // Where the controller sits on the PCI bus has no bearing on them.
    if (!hba.info.described || !hba.boxes_listed)
        return;

    const auto addresses = list_drives(hba.info.Index, driveCount);
    if (is_first_failure(!addresses, hba.went_unanswered) || (!addresses && !hba.drives_listed))
        return;
    UpdatePhyDrvList(hba, GetDisksInfo(hba, addresses.value_or(Addresses())));
    hba.drives_listed = true;
    hba.info.OverallCondition = overall_condition(hba.drives);
}
