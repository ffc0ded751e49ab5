// The NIC module's tables.
#pragma once

// One row for each adapter.
void initialize_table_qvrNicIfPhysAdapterTable();
void initialize_table_qvrNicIfLogMapTable();
void initialize_table_interfaceTable();

// Indexed by a running number, not by address as in MIB-II.
void initialize_table_ipAddressTable();
void initialize_table_ipRouteTable();
