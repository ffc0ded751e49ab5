// Reverse mode, and the SNMPv1 traps that the host's trap destinations receive from it.
#pragma once

#include "support/snmp.h"

#include <array>

namespace reverse {

// The destinations in the host's snmp.xml.
inline const std::array<std::string, 2> stations{"127.0.0.2", "127.0.0.3"};

// Starts an snmptrapd for each of them.
void start_stations();
// The stations, then woxd -E. If yvkd runs, time passes until it has connected.
void start();

struct Trap {
    std::string name; // "11003", "coldStart"
    std::string community;
    std::string enterprise;
    std::string agent_address;
    unsigned time_stamp;
    snmp::Varbinds varbinds;
};

// What that station has decoded since the last call.
std::vector<Trap> take_traps(const std::string& station = stations[0]);
// The same as names, "11003, 14004"; empty when nothing came.
std::string take_names(const std::string& station = stations[0]);

// The management processor sends a notification of its own; 6061 announces a reset.
void notify(int specific);

} // namespace reverse
