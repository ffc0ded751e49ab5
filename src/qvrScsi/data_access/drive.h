// A physical drive of a SAS controller, and the rules for its size, status and condition.
#pragma once

#include "common/disk/ssd.h"
#include "common/mib/condition.h"
#include "platform/storelib.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>

enum class DriveStatus : std::uint8_t {
    other = 1,
    ok = 2,
    predictive_failure = 3,
    offline = 4, // it tells no model
    failed = 5,  // it has no size
    missing_was_ok = 6,
    missing_was_predictive_failure = 7,
    missing_was_offline = 8,
    missing_was_failed = 9,
    worn_out = 10,
    missing_was_worn_out = 11,
    not_authenticated = 12,
    missing_was_not_authenticated = 13,
};

// Of a logical drive.
enum class Membership : std::uint8_t { member = 2, spare = 3, non_member = 4 };

enum class Placement : std::uint8_t { other = 1, internal = 2, external = 3 };

inline constexpr int drive_type_sata = 3;

// An enclosure's device ID and a slot number.
using DrivePlace = std::pair<std::uint16_t, int>;

struct PHYDRV {
    // From 1 on each controller. It belongs to the drive's place: another place never gets it.
    int Index = 0;
    std::uint16_t enclDeviceId = 0;
    std::uint16_t deviceId = 0;
    int slotNumber = 0;
    std::string drvLocationStr;
    std::string sasAddress;
    std::string OsName;

    std::string model;
    std::string fwrev;
    std::string serialnum;
    std::uint32_t driveSize = 0; // in MB
    int driveType = 0;
    MediaType mediaType = MediaType::rotating;
    Membership MemberLogDrv = Membership::non_member;
    int currTemperature = 0;

    DriveStatus Status = DriveStatus::ok;
    // What the drive table has last compared, and announced.
    DriveStatus OldStatus = DriveStatus::other;
    // By the last reading of its wear that succeeded.
    bool worn_out = false;
    // The library had nothing on it at the last refresh.
    bool went_unanswered = false;
    // The library has told of it once; until then the rest says nothing.
    bool read = false;
    // In the controller's first list of drives.
    bool present_at_start = false;

    Condition condition() const;
};

// Takes over what the library says about a drive that is present.
void UpdatePhyDrvData(PHYDRV& drive, const MR_PD_INFO& info, bool in_logical_drive);
// A drive that the library keeps failing to tell of is offline. What it told before stays.
void set_unanswered(PHYDRV& drive);
// A drive that is otherwise well is worn out from the reading that says so until one that does not.
void apply_wear(PHYDRV& drive, WearStatus wear);

// The status of a drive that is no longer reported. It is the same for one that was missing before.
DriveStatus missing_status(DriveStatus status);

// How the drives bear on their controller. That a member has failed is its logical drive's concern.
Condition overall_condition(std::span<const PHYDRV> drives);

// By the connector's letter in a location such as "Port 1I Box 1 Bay 2".
Placement placement(std::string_view location);
