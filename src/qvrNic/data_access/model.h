// The one picture of the host's network that all tables and the link monitor share.
#pragma once

#include "common/mib/status.h"
#include "qvrNic/data_access/adapter.h"

inline constexpr mib::ModuleStatus nic_status{
    .entry = 18, .health_slot = 14, .major = 1, .minor = 45};

struct qvrNic_t {
    // Empty until the NIC list has been read. From then on the adapters stay, and stay in place.
    std::vector<qvrNicIfPhysical_t> pIfPhys;
    std::vector<ipTable_t> pIpTable;
    std::vector<ipRouteTable_t> pIpRouteTable;

    // The index of the adapter with that name, or 0.
    int ifIndex(std::string_view name) const;
};

// Wants the PCI inventory taken.
void InitLibQvrNic();

// Rebuilds the model first when it is a minute old, and enters the module's condition.
const qvrNic_t& pstrGetNicMibVariables();
// Makes the next of those calls rebuild it whatever its age.
void vForceVariableRecache();
// The model as it is.
qvrNic_t& pGetNICTable();

// Enters the condition that the links add up to as the module's.
void updateNIChealth();
