// Where and how to send: an address, the communities, the version and the patience.
#pragma once

#include "common/util/settings.h"
#include "woxd/snmp/message.h"

#include <chrono>

namespace travine {

using Hundredths = std::chrono::duration<long, std::centi>;

// What new targets start with.
inline Hundredths default_timeout{100};
inline int default_retries = 1;

struct CTarget {
    GenAddress my_address{};
    OctetStr read_community = snmp_community();
    OctetStr write_community = snmp_community();
    snmp_version version = snmp_version::version1;
    Hundredths timeout = default_timeout;
    int retries = default_retries;

    bool valid() const { return my_address.valid(); }

    // One agent is one target, whichever version it is spoken to in.
    bool operator==(const CTarget& other) const
    {
        return my_address == other.my_address && read_community == other.read_community &&
               write_community == other.write_community && timeout == other.timeout &&
               retries == other.retries;
    }
};

} // namespace travine
