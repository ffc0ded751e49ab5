// The SATA controller that is served, and the collector's listing of its disks.
#pragma once

#include "common/pci/device.h"

#include <optional>

inline constexpr int sata_controller_index = 1;

// The first SATA or IDE function on the system board.
std::optional<PCIDevice> getSataHosts();

// The collector's part: lists the disks and publishes their records in data_file::sata_disks. With
// `esxi60U0wa` it runs no storage listing and reads those that are there. Returns whether the disks
// were read, none being a reading too.
bool get_ide_data(bool esxi60U0wa);
