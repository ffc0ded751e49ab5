// A module's places in the two status arrays, as the management processor reads them.
#pragma once

#include "common/util/text.h"
#include "support/snmp.h"

namespace snmp {

// "{stat, cond, major, minor} health"
inline std::string module_status(std::size_t entry, std::size_t health_slot)
{
    const std::string cell = octets(get(enterprise("11.2.10.1.0"))).substr(entry * 4, 4);
    const std::string health = octets(get(enterprise("11.2.10.7.0")));
    return text::format("{%d, %d, %d, %d} %d", cell.at(0), cell.at(1), cell.at(2), cell.at(3),
                        health.at(health_slot));
}

} // namespace snmp
