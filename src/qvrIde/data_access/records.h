// The record of one SATA disk, and the text in which the collector hands it to the disk table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SataDisk {
    int diskNum = 0; // from 1, in the order of the device listing
    int dSize = 0;   // in MB
    std::string sd_dev_name;
    std::string serialnum; // may hold blanks; the other texts are one word each
    std::string model;
    std::string fwrev;
    std::string dstate; // of the disk's path
    bool ssd = false;
    int ratedMaxTemp = 0;
};

std::string format_disk_record(const SataDisk& disk);
// The records of host 0, the only one that is served. An incomplete record is left out.
std::vector<SataDisk> parse_disk_records(std::string_view records);
