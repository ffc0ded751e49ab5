// Queries of a NIC with a native driver, through libnicmgmt.
#pragma once

#include "qvrNic/data_access/driver.h"

#include <optional>

// The PCI address is passed on as the bus information.
std::optional<ethtool_info> get_ethtool_info_native_common(const std::string& name,
                                                           const std::string& pci_address);
link_status_t get_phys_link_status_native_common(const std::string& name);
// All zero when the driver does not answer.
nic_stats_t vmw_get_stat_values_native_common(const std::string& name);
