/*
 * Turns the controller library's answer about a drive into its fields, status and condition. Each
 * update sets the status afresh, so wear has to be applied after it or a worn drive would show as
 * ok. When a drive disappears, its status is mapped to the missing counterpart, and the conditions
 * of the drives are finally folded into one for the controller.
 */
#include "qvrScsi/data_access/drive.h"

#include "common/util/bytes.h"
#include "common/util/text.h"

namespace {

// The capacity on the drive's label. Up to 8 TB, IDEMA fixes the number of bytes for each.
std::uint32_t size_in_mb(std::uint64_t blocks, std::uint16_t block_size)
{
    constexpr std::uint64_t bytes_of_8_tb = 8001563222016;
    constexpr double bytes_of_50_gb = 50020540416;
    constexpr double bytes_per_further_gb = 1000194048;

    // The block size is a divisor further down.
    if (block_size == 0)
        return 0;
    // Above the limit the size is plain decimal megabytes: 10000831348736 bytes give 10000831.
    if (const std::uint64_t size = blocks * block_size; size > bytes_of_8_tb)
        return static_cast<std::uint32_t>(size / 1000000);

    // With 512-byte blocks, 50 GB is 97696368 blocks and each further GB 1953504. A drive of
    // 976773168 blocks has 879076800 further ones, which make 450 GB, so the result is 500000 MB.
    const double further_blocks = static_cast<double>(blocks) - bytes_of_50_gb / block_size;
    const double gb = further_blocks / (bytes_per_further_gb / block_size) + 50;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(gb * 1000));
}

void read_inquiry_data(PHYDRV& drive, ByteView inquiry)
{
    const auto field = [inquiry](std::size_t offset, std::size_t width) {
        return bytes::text(bytes::slice(inquiry, offset, width));
    };
    // Bytes 16 to 31 and 32 to 35 are the product and revision fields of standard SCSI inquiry
    // data.
    drive.model = getStr(field(16, 16));
    drive.fwrev = field(32, 4);

    // Another serial number means another drive in the same record, so the old one's wear must not
    // carry over. The comparison has to come before the new number is stored.
    const std::string serial = getStr(field(36, 32));
    if (serial != drive.serialnum)
        drive.worn_out = false;
    drive.serialnum = serial;
}

} // namespace

Condition PHYDRV::condition() const
{
    switch (Status) {
    case DriveStatus::other:
        return Condition::other;
    case DriveStatus::ok:
        return Condition::ok;
    case DriveStatus::predictive_failure:
    case DriveStatus::worn_out:
    case DriveStatus::not_authenticated:
        return Condition::degraded;
    // Offline, failed and all the missing statuses end here, even that of a drive that was ok when
    // it went missing.
    default:
        return Condition::failed;
    }
}

void UpdatePhyDrvData(PHYDRV& drive, const MR_PD_INFO& info, bool in_logical_drive)
{
    constexpr int no_temperature = 255;
    // Without a reading the last known temperature stays.
    if (info.temperature != no_temperature)
        drive.currTemperature = info.temperature;

    read_inquiry_data(drive, info.inquiryData);
    drive.driveType = info.state.ddf.pdType.intf;
    drive.driveSize = size_in_mb(info.rawSize, info.userDataBlockSize);
    drive.mediaType = info.mediaType != 0 ? MediaType::solid_state : MediaType::rotating;

    // Being a spare takes precedence: a commissioned spare that is also in a logical drive still
    // counts as a spare.
    if (info.properties.commissionedSpare || info.properties.emergencySpare)
        drive.MemberLogDrv = Membership::spare;
    else
        drive.MemberLogDrv = in_logical_drive ? Membership::member : Membership::non_member;

    // The model is tested first, so a drive with neither model nor size is offline, not failed.
    if (drive.model.empty())
        drive.Status = DriveStatus::offline;
    else
        drive.Status = drive.driveSize == 0 ? DriveStatus::failed : DriveStatus::ok;
}

void set_unanswered(PHYDRV& drive)
{
    drive.Status = DriveStatus::offline;
}

void apply_wear(PHYDRV& drive, WearStatus wear)
{
    // A reading of other leaves the earlier finding in force.
    if (wear != WearStatus::other)
        drive.worn_out = wear == WearStatus::worn_out;
    // Only ok gives way, so a failed or offline drive keeps the graver status. The flag is kept
    // and shows once the drive is ok again.
    if (drive.worn_out && drive.Status == DriveStatus::ok)
        drive.Status = DriveStatus::worn_out;
}

DriveStatus missing_status(DriveStatus status)
{
    switch (status) {
    case DriveStatus::ok:
        return DriveStatus::missing_was_ok;
    case DriveStatus::predictive_failure:
        return DriveStatus::missing_was_predictive_failure;
    case DriveStatus::offline:
        return DriveStatus::missing_was_offline;
    case DriveStatus::failed:
        return DriveStatus::missing_was_failed;
    case DriveStatus::worn_out:
        return DriveStatus::missing_was_worn_out;
    case DriveStatus::not_authenticated:
        return DriveStatus::missing_was_not_authenticated;
    // Missing statuses come back unchanged, which lets a caller recognise a missing drive by
    // comparing its status with this result. The status other passes that test too.
    default:
        return status;
    }
}

// A non-member counts in full, and a degraded drive counts whatever its membership. A failed spare
// only degrades the controller, and a failed member adds nothing. Taking the maximum relies on
// Condition's values rising with severity; no drives at all give ok.
Condition overall_condition(std::span<const PHYDRV> drives)
{
    Condition overall = Condition::ok;
    for (const PHYDRV& drive : drives) {
        const Condition condition = drive.condition();
        if (drive.MemberLogDrv == Membership::non_member || condition == Condition::degraded)
            overall = std::max(overall, condition);
        else if (drive.MemberLogDrv == Membership::spare && condition == Condition::failed)
            overall = std::max(overall, Condition::degraded);
    }
    return overall;
}

Placement placement(std::string_view location)
{
    std::string_view connector = text::from(text::after(location, "Port"), 1);
    if (!text::take_number(connector))
        return Placement::other;
    if (connector.starts_with('I'))
        return Placement::internal;
    return connector.starts_with('E') ? Placement::external : Placement::other;
}
