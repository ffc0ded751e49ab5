// The firmware table: which firmware package the device at a PCI location runs.
#pragma once

#include "common/util/bytes.h"

#include <string>
#include <vector>

struct YVK_FW_TBL {
    std::uint8_t busNumber = 0;
    std::uint8_t deviceNumber = 0;
    std::uint8_t functionNumber = 0;
    std::string fwPackageVerStr;
    std::string Name;
    std::string uefiLoc;
};

// One row for each firmware record of a structure table. Such a record leads to a correlation
// record, and that to the slot or onboard device; a table that lacks a kind of link gives no rows.
std::vector<YVK_FW_TBL> getFwTable(ByteView table);
