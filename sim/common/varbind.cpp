/*
 * Turns one line that an SNMP program printed into a numeric OID and a short typed value.
 * parse_varbind() cuts the line at the first " = " and hands the right side to compact(), which
 * tries octets first, then the typed prefixes, then the answers without a value. Text that matches
 * nothing is passed on unchanged.
 */
#include "sim/common/varbind.h"

#include "sim/common/packet.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

using Renaming = std::pair<std::string_view, std::string_view>;

constexpr auto types = std::to_array<Renaming>({
    {"INTEGER: ", "int "},
    {"Gauge32: ", "gauge "},
    {"Counter32: ", "counter "},
    {"Counter64: ", "counter64 "},
    {"Timeticks: (", "ticks "},
    {"OID: .", "oid "},
    {"IpAddress: ", "ip "},
});

constexpr auto without_value = std::to_array<Renaming>({
    {"\"\"", "''"},
    {"NULL", "null"},
    {"No Such Object", "noSuchObject"},
    {"No Such Instance", "noSuchInstance"},
    {"No more variables", "endOfMibView"},
});

std::string compact_octets(const std::string& octets)
{
    // Empty octets pass this test too and become ''. A single byte outside the printable range
    // turns the whole text into hex.
    if (std::ranges::all_of(octets, [](char c) { return c >= ' ' && c <= '~'; }))
        return '\'' + octets + '\'';
    return "hex " + to_hex(octets, " ");
}

std::string compact(std::string_view value)
{
    constexpr std::string_view octets = "Hex-STRING: ";
    if (value.starts_with(octets))
        return compact_octets(from_hex(value.substr(octets.size())));
    // Cutting at ')' serves the time ticks: "Timeticks: (100) 0:00:01.00" becomes "ticks 100".
    // Without a ')' the whole rest is kept.
    for (const auto& [printed, name] : types)
        if (value.starts_with(printed))
            return std::string(name).append(value.substr(0, value.find(')')), printed.size());
    for (const auto& [printed, name] : without_value)
        if (value.starts_with(printed))
            return std::string(name);
    return std::string(value);
}

} // namespace

Varbind parse_varbind(std::string_view printed)
{
    constexpr std::string_view equals = " = ";
    const std::size_t middle = printed.find(equals);
    // The leading dot also guarantees that middle is at least 1, so middle - 1 below cannot wrap.
    if (!printed.starts_with('.') || middle == printed.npos)
        return {"", std::string(printed)};
    return {std::string(printed.substr(1, middle - 1)),
            compact(printed.substr(middle + equals.size()))};
}

} // namespace sim
