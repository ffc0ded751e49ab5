// The records of the host's volumes. Between full listings, only changes are logged.
#pragma once

#include "bb/records.h"

#include <string>
#include <string_view>
#include <vector>

struct osvoltbl {
    std::uint16_t Index = 0;
    std::uint64_t MaxCapacity = 0;
    std::string VolumeIdentifier;
    std::string VolumeName;
    std::string CapacityUnit;
    std::uint8_t Utilization = 0; // the percentage last logged
    // Whether its records are in the log: one refused is made again at the next pass.
    bool described = false;
    bool usage_logged = false;
};

// The output of "localcli storage filesystem list".
std::vector<osvoltbl> parse_volumes(std::string_view listing);
// The output of "df -u".
std::vector<BB_YVK_Volume_Utilization> parse_volume_usage(std::string_view listing);

// Has the next pass list and log all volumes anew.
void request_all_volumes();
// True when the next turn is to make a pass: all volumes are to be logged anew, or the last pass
// could not read or log everything.
bool volume_pass_due();

// One pass.
void bb_get_volumes();
