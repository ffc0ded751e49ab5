// Vendor and product names, from the host's PCI ID files and the maker's model tables.
#pragma once

#include "common/pci/device.h"
#include "common/pci/id_file.h"

#include <optional>
#include <span>
#include <string>

struct PciNames {
    std::string vendorName;
    std::optional<std::string> productName;
};

// Reads the ID files anew; for more than one function there is name_devices().
PciNames pci_get_device_name(const PciIds& ids);

// Reads each ID file at most once. A device that is found nowhere keeps its product name.
void name_devices(std::span<PCIDevice> devices);
