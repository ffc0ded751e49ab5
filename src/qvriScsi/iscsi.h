// The iSCSI MIB module: adapters, target portals, sessions and connections.
#pragma once

// There is no status check: after this, only requests have the tables refreshed.
void init_qvriScsi();
