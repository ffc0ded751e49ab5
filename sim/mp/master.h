// The management processor's SNMP agent: a real snmpd as the AgentX master.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sim {

inline constexpr const char* master_socket = "/sim/mp/master";

// Returns when it is ready.
bool start_master();

// Starts one of net-snmp's daemons, in the foreground and with /sim/mp/PROGRAM.conf. Its log goes
// to `output`.
pid_t spawn_snmp_daemon(const std::string& program, const std::string& options, int output);

} // namespace sim
