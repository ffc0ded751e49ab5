// The SATA controller that is served, and the file that holds the records of its disks.
#pragma once

#include "common/pci/device.h"

#include <optional>

inline constexpr int sata_controller_index = 1;
inline constexpr const char* sata_disk_file = "/tmp/yvk-sataDisk.txt";

// The first SATA or IDE function on the system board.
std::optional<PCIDevice> getSataHosts();
