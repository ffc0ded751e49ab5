// Brings one adapter up to date from its driver, the port map and SMBIOS.
#pragma once

#include "qvrNic/data_access/adapter.h"

// `earlier` are the adapters before it in the list. Returns false when the driver did not answer.
bool load_adapter(qvrNicIfPhysical_t& adapter, std::span<const qvrNicIfPhysical_t> earlier,
                  const PortMap& port_map);

// After a successful load.
void iGetLogicalInfo(qvrNicIfPhysical_t& adapter, const std::vector<ipTable_t>& ip_table);
