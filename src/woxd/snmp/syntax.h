// The kinds of SMI value. Their codes are also their BER tags and their AgentX types.
#pragma once

#include <cstdint>

namespace travine {

enum class Syntax : std::uint8_t {
    integer = 2,
    bits = 3,
    octets = 4,
    null = 5,
    oid = 6,
    ip_address = 64,
    counter32 = 65,
    gauge32 = 66,
    time_ticks = 67,
    opaque = 68,
    nsap_address = 69,
    counter64 = 70,
    unsigned32 = 71,
    no_such_object = 128,
    no_such_instance = 129,
    end_of_mib_view = 130,
};

} // namespace travine
