// From what the vendor library and the operating system say about a port to its status in the MIB.
#pragma once

#include "common/mib/condition.h"
#include "platform/hbaapi.h"

#include <optional>
#include <string_view>

enum class FcHostStatus {
    none = 0,
    other = 1,
    ok = 2,
    failed = 3,
    shutdown = 4,
    loop_degraded = 5,
    loop_failed = 6,
    not_connected = 7,
};

FcHostStatus decodeFcHostStatus(HBA_PORTSTATE portState);
Condition updateFcaHostCondition(FcHostStatus status);

// The port's state, corrected by its line in the host's listing of storage adapters.
HBA_PORTSTATE check_OS_FC_link(HBA_PORTSTATE portState, std::string_view listing,
                               std::string_view driverName, std::string_view portWWNstr);

// Follows one port from load to load.
class PortHistory {
public:
    // `corrected` is absent when the collector has no new listing.
    FcHostStatus update(HBA_PORTSTATE reported, std::optional<HBA_PORTSTATE> corrected);

private:
    HBA_PORTSTATE reported_{};
    HBA_PORTSTATE portState_{};
    std::optional<HBA_PORTSTATE> portState_at_boot_;
};
