// net-snmp's headers, and the conversions between its types and ours. Only the sources of this
// folder include it: the modules never see the library.
#pragma once

#include "common/mib/value.h"

// The library wants its headers in this order.
#include <net-snmp/net-snmp-config.h>

#include <net-snmp/net-snmp-includes.h>

#include <net-snmp/agent/net-snmp-agent-includes.h>

#include <optional>

namespace mib {

std::vector<oid> to_library(const Oid& name);
void set_name(netsnmp_variable_list& variable, const Oid& name);
void set_value(netsnmp_variable_list& variable, const Value& value);

// The arcs that a request names below `root`. A name before the root has none; a name after
// everything below the root gives nothing.
std::optional<Oid> arcs_below(const Oid& root, const netsnmp_request_info& request);

// A read-only registration whose handler finds `context` in its myvoid.
netsnmp_handler_registration* create_registration(const char* name, const Oid& root,
                                                  Netsnmp_Node_Handler* handler, void* context);

} // namespace mib
