// SNMP values in one compact form:
//
//     int -2    gauge 5    counter 7    counter64 9    ticks 100    oid 1.3.6    ip 192.0.2.1
//     'printable text'    ''    hex 00 1b ff    null    noSuchObject    noSuchInstance endOfMibView
#pragma once

#include <string>
#include <string_view>

namespace sim {

struct Varbind {
    std::string oid; // numeric, without a leading dot
    std::string value;

    bool operator==(const Varbind&) const = default;
};

// From what net-snmp's programs print with the options -On -Ox.
Varbind parse_varbind(std::string_view printed);

} // namespace sim
