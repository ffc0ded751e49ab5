// Queries of a NIC with a legacy driver: the ethtool and interface ioctls.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"
#include "qvrNic/data_access/driver.h"

#include <net/if.h>

#include <optional>

// What the ioctls go to: the NIC's device node on a VMkernel host, an IPv4 socket elsewhere.
Fd openSocket(const std::string& name, int type, int protocol);

std::optional<ethtool_info> get_ethtool_info(const std::string& name);
link_status_t get_phys_link_status(const std::string& name);
// All zero when the driver does not answer.
nic_stats_t vmw_get_stat_values(const std::string& name, std::uint32_t n_stats);

// Picks our counters out of a driver's own statistics: 32-byte names and as many 64-bit values.
nic_stats_t decode_statistics(ByteView names, ByteView values);

// The I/O, memory and DMA resources.
std::optional<ifmap> get_interface_map(const Fd& socket, const std::string& name);
// The IFF_ flags.
std::optional<unsigned short> get_logical_interface_status(const std::string& name);
