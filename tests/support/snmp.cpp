#include "support/snmp.h"

#include "common/util/text.h"
#include "sim/common/packet.h"
#include "support/host.h"

#include <gtest/gtest.h>

std::ostream& sim::operator<<(std::ostream& stream, const Varbind& varbind)
{
    return stream << varbind.oid << " = " << varbind.value;
}

namespace snmp {
namespace {

// No retries: a second request would hide that the first was lost.
Varbinds ask(const std::string& tool, const std::string& oids)
{
    const host::Result result =
        host::run(tool + " -v2c -c public -On -Ox -t60 -r0 127.0.0.1 " + oids);
    EXPECT_EQ(result.status, 0) << tool << " " << oids << ": " << result.err;

    Varbinds varbinds;
    for (const std::string_view line : text::lines(result.out))
        varbinds.push_back(sim::parse_varbind(line));
    return varbinds;
}

// Anything but exactly one varbind gives an empty one, so a caller compares against empty text
// instead of indexing past the end.
Varbind only(const Varbinds& varbinds)
{
    return varbinds.size() == 1 ? varbinds[0] : Varbind{};
}

// The tools print how a walk ended as if that were one more object.
Varbinds without_end(Varbinds varbinds)
{
    if (!varbinds.empty() && varbinds.back().value == "endOfMibView")
        varbinds.pop_back();
    return varbinds;
}

} // namespace

std::string enterprise(const std::string& rest)
{
    return "1.3.6.1.4.1.232." + rest;
}

std::string get(const std::string& oid)
{
    return only(get_all({oid})).value;
}

Varbinds get_all(const std::vector<std::string>& oids)
{
    std::string words;
    for (const std::string& oid : oids)
        words += " " + oid;
    return ask("snmpget", words);
}

Varbind get_next(const std::string& oid)
{
    return only(ask("snmpgetnext", oid));
}

Varbinds walk(const std::string& oid)
{
    // -CI keeps the tool from falling back to a Get of the OID itself, which bulk_walk() has to
    // filter out afterwards.
    return without_end(ask("snmpwalk -CI", oid));
}

Varbinds bulk_walk(const std::string& oid, int repetitions)
{
    Varbinds varbinds = without_end(ask("snmpbulkwalk -Cr" + std::to_string(repetitions), oid));
    // When it finds nothing below the OID, this tool tries a Get of the OID itself.
    std::erase_if(varbinds, [&](const Varbind& varbind) { return varbind.oid == oid; });
    return varbinds;
}

Varbinds below(const std::string& oid)
{
    Varbinds varbinds = walk(oid);
    // The extra character is the dot after the prefix: under "1.3.6", "1.3.6.2.1" becomes "2.1".
    for (Varbind& varbind : varbinds)
        varbind.oid.erase(0, oid.size() + 1);
    return varbinds;
}

Row row(const std::string& entry, const std::string& index)
{
    Row values;
    // A cell's OID is its column, a dot and the index: "3.0.1" is column 3 of row "0.1". An index
    // that no cell has gives an empty Row.
    for (const Varbind& cell : below(entry))
        if (text::after(cell.oid, ".") == index)
            values[text::number(cell.oid)] = cell.value;
    return values;
}

std::string octets(const std::string& value)
{
    // Drops both quotes: "'text'" has 6 characters, and the 4 from position 1 are kept.
    if (value.starts_with('\''))
        return value.substr(1, value.size() - 2);
    EXPECT_TRUE(value.starts_with("hex ")) << value << " is not an octet string";
    return sim::from_hex(text::after(value, "hex "));
}

} // namespace snmp
