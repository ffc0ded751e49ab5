// What the host's storage listings say about the local ATA disks.
#pragma once

#include "qvrIde/data_access/records.h"

struct ListedDisk {
    std::string identifier;
    // With its number, size, device, model, firmware revision and medium.
    SataDisk disk;
};

// From the device listing. A disk whose block is cut short is left out.
std::vector<ListedDisk> parse_ata_disks(std::string_view devices);

// False for what a command leaves that failed, or that ran out of room.
bool is_path_listing(std::string_view paths);
// The state of the disk's first path; empty when it has none.
std::string parse_path_state(std::string_view paths, std::string_view identifier);

// From the SMART listing's line for it; 0 when there is none.
int parse_rated_max_temp(std::string_view smart);
