// The NIC module: adapters, logical interfaces, and MIB-II's interfaces, addresses and routes.
#pragma once

void init_qvrNic();

// Reads every link, at most every 30 s, and notifies those that came up or went down.
void check_nic_link_status();
