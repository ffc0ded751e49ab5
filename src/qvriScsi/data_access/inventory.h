// The host's iSCSI adapters, portals, sessions and connections, as the collector last listed them.
#pragma once

#include "qvriScsi/data_access/records.h"

#include <optional>
#include <vector>

struct IscsiInventory {
    std::vector<iSCSIHBA> hbas;
    std::vector<iSCSIPortal> portals;
    std::vector<iSCSISession> sessions;
    // Nothing until they have been listed once, which is not the same as none.
    std::optional<std::vector<iSCSIConnection>> connections;
};

// Fixes the number of adapters. A host that has none now is not looked at again; one whose listing
// failed is counted at the next refresh.
void initialize_iScsiList();

// Consumes the collector's set first, at most every 120 s.
const IscsiInventory& get_all_iscsi_data();
