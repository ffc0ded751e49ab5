// The server's PCI functions with their names and slots, gathered once before the daemon forks.
#pragma once

#include "common/pci/device.h"

#include <optional>
#include <vector>

// Wants SMBIOS loaded. False when called twice, when no shell could be started for the listing, or
// when the listing was at hand but SMBIOS locates no slot; what was found is served all the same.
bool PCIinit();
void PCI_deInit();

inline constexpr int any_pci_class = 0;

// The functions of one base class, in the order of the host's listing. Bridges are not among them.
std::vector<PCIDevice> getPciDeviceInfo(int classCode = any_pci_class);
int getPciDeviceCount(int classCode = any_pci_class);

std::optional<PCIDevice> getPCIDevice(int bus, int device, int function);

// An inventoried function's slot, be it known from SMBIOS or from the listing.
std::optional<int> getPCIDeviceSlotNum(int bus, int device, int function);
// A device's slot according to SMBIOS alone, or 0.
int getPCISlotNum(int bus, int device);
