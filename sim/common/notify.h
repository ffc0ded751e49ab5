// AgentX Notify PDUs (RFC 2741) with values in the form of varbind.h. They are little-endian,
// unless the header's flag says that they are in network byte order.
#pragma once

#include "sim/common/varbind.h"

#include <bit>
#include <vector>

namespace sim {

std::string agentx_varbind(const Varbind& varbind, std::endian order = std::endian::little);
// The header, then `varbinds` as they are.
std::string agentx_notify(const std::string& varbinds, std::endian order = std::endian::little);
// sysUpTime.0 and snmpTrapOID.0, then `varbinds`.
std::string agentx_notify(unsigned up_time, const std::string& trap,
                          const std::vector<Varbind>& varbinds = {},
                          std::endian order = std::endian::little);

} // namespace sim
