// A SAS controller with its enclosures and drives, kept in step with the controller library.
#pragma once

#include "qvrScsi/data_access/drive.h"
#include "qvrScsi/data_access/enclosure.h"
#include "qvrScsi/data_access/listings.h"

#include <map>

struct HbaInfo {
    int Index = 0; // in the library's list
    HbaAddress address;
    std::string HWLocation;
    int Model = 0;
    std::string serialNo;
    std::string productName;
    std::string FWpackageVersion;
    std::string BiosVersion;
    std::string driverName;
    std::string driverVersion;
    Condition OverallCondition = Condition::ok;
    // Its information has been read once: until then there is no controller to serve. Its PCI
    // location comes from a query of its own, and is unknown until that has been answered.
    bool described = false;
    bool located = false;
};

struct SASHBA {
    HbaInfo info;
    std::string OS_HBA_UID;
    std::vector<STORBOX> boxes;
    std::vector<PHYDRV> drives; // by rising index
    int NextIndex = 0;          // the last drive index given out
    // The indexes of the drives that have been forgotten, by the place that each has left.
    std::map<DrivePlace, int> left;
    // The library could not list its drives at the last refresh.
    bool went_unanswered = false;
    // Its enclosures, and then its drives, have been listed once. The drives of that first list
    // were there at start.
    bool boxes_listed = false;
    bool drives_listed = false;
};

void UpdateSasData(SASHBA& hba);
