// Asks the management processor's snmpd, as a management station would. OIDs are numeric, without a
// leading dot, and values have the form that sim/common/varbind.h shows: "int 2", "'text'".
// A request that gets no answer, or an error, fails the test.
#pragma once

#include "sim/common/varbind.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace sim {
std::ostream& operator<<(std::ostream& stream, const Varbind& varbind);
}

namespace snmp {

using sim::Varbind;
using Varbinds = std::vector<Varbind>;
// Values by column number.
using Row = std::map<int, std::string>;

// enterprise("11.1.1.0") is "1.3.6.1.4.1.232.11.1.1.0".
std::string enterprise(const std::string& rest);

std::string get(const std::string& oid);
// In one request.
Varbinds get_all(const std::vector<std::string>& oids);
Varbind get_next(const std::string& oid);
Varbinds walk(const std::string& oid);
Varbinds bulk_walk(const std::string& oid, int repetitions = 25);

// A walk whose OIDs are cut down to what follows `oid`. Of a column, that leaves the rows' indexes.
Varbinds below(const std::string& oid);
// One row of a table; `entry` is the OID that the column numbers follow.
//
//     EXPECT_THAT(snmp::row(entry, "0.1"), ContainerEq(snmp::Row{{1, "int 0"}, {3, "'text'"}}));
Row row(const std::string& entry, const std::string& index);

// The octets of a value "'text'" or "hex 01 02".
std::string octets(const std::string& value);

} // namespace snmp
