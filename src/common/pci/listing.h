// The host's PCI listing. It is kept in a file, which the first program to need it creates.
#pragma once

#include "common/pci/device.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* pci_listing_path = "/opt/yvk/pcilist.txt";

struct PciListing {
    std::string text;                  // empty when it cannot be had
    std::optional<int> command_status; // when the command had to be run
};

PciListing read_pci_listing();

// The number in a line such as "   Vendor ID: 0x103c"; 0 when the line has another label.
int hex_field(std::string_view line, std::string_view label);

// Every function but bridges and unclassified ones, with the name and slot that the listing gives.
std::vector<PCIDevice> getPCIDevicesFrom_HDWARE_PCI_LIST(std::string_view listing);
