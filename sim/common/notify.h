// AgentX Notify PDUs (RFC 2741), little-endian, with values in the form of varbind.h.
#pragma once

#include "sim/common/varbind.h"

#include <vector>

namespace sim {

std::string agentx_varbind(const Varbind& varbind);
// The header, then `varbinds` as they are.
std::string agentx_notify(const std::string& varbinds);
// sysUpTime.0 and snmpTrapOID.0, then `varbinds`.
std::string agentx_notify(unsigned up_time, const std::string& trap,
                          const std::vector<Varbind>& varbinds = {});

} // namespace sim
