// What the SATA and the SAS tables say about the life of a solid-state disk.
#pragma once

#include "common/disk/wear.h"

enum class MediaType : std::uint8_t { rotating = 2, solid_state = 3 };

// A disk's endurance indicator. One that is not known still has a number to be served, 255 or -1;
// but 255 is also what a disk reports that is far beyond its rated life.
struct Endurance {
    int percent_used = 255;
    bool known = false;
};

// As made, it describes a rotating disk.
struct SsdLife {
    WearStatus wear_status = WearStatus::other;
    std::uint32_t power_on_hours = no_reading;
    std::uint32_t percent_used = no_reading;
    std::uint32_t remaining_hours = no_reading;
};

SsdLife assess_ssd(std::optional<std::uint32_t> power_on_hours, Endurance endurance);
