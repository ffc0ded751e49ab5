// The NIC module's tables.
#pragma once

#include "common/mib/table.h"
#include "qvrNic/data_access/adapter.h"

#include <functional>

// One row for each adapter.
void initialize_table_qvrNicIfPhysAdapterTable();
void initialize_table_qvrNicIfLogMapTable();
void initialize_table_interfaceTable();

// Indexed by a running number, not by address as in MIB-II.
void initialize_table_ipAddressTable();
void initialize_table_ipRouteTable();

// The rows are the model's own adapters, so whoever follows up a notification reads the new state.
using AdapterRow = std::reference_wrapper<const qvrNicIfPhysical_t>;

// An adapter's instance in each of its tables.
mib::Oid adapter_instance(const qvrNicIfPhysical_t& adapter);

// For the link monitor's notifications.
const mib::Table<AdapterRow>& qvrNicIfPhysAdapterTable();
const mib::Table<AdapterRow>& qvrNicIfLogMapTable();
// The name under which MIB-II would serve the address.
mib::Oid ipAdEntAddr(const Ipv4Address& address);
