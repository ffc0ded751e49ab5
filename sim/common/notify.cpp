#include "sim/common/notify.h"

#include "sim/common/packet.h"
#include "sim/common/state.h"

#include <map>

namespace sim {
namespace {

std::string word(std::uint64_t value, std::size_t width = 4)
{
    return Packet().put_number(0, width, value).bytes;
}

std::string octets(const std::string& data)
{
    return word(data.size()) + data + std::string(-data.size() % 4, '\0');
}

std::string oid(const std::string& dotted)
{
    constexpr std::size_t prefix_arcs = 5;
    std::vector<std::string> arcs = split(dotted, '.');
    unsigned prefix = 0;
    if (dotted.starts_with("1.3.6.1.")) {
        prefix = std::stoul(arcs[prefix_arcs - 1]);
        arcs.erase(arcs.begin(), arcs.begin() + prefix_arcs);
    }
    std::string encoded = word(arcs.size() | prefix << 8);
    for (const std::string& arc : arcs)
        encoded += word(std::stoul(arc));
    return encoded;
}

// The type, and the bytes that follow the name.
std::pair<unsigned, std::string> typed(const std::string& value)
{
    if (value.starts_with('\''))
        return {4, octets(value.substr(1, value.size() - 2))};

    const std::string kind = value.substr(0, value.find(' '));
    const std::string rest = value.substr(kind.size());
    const std::map<std::string, unsigned> types{
        {"int", 2},           {"hex", 4},        {"null", 5},           {"oid", 6},
        {"ip", 64},           {"counter", 65},   {"gauge", 66},         {"ticks", 67},
        {"opaque", 68},       {"counter64", 70}, {"noSuchObject", 128}, {"noSuchInstance", 129},
        {"endOfMibView", 130}};
    const unsigned type = types.at(kind);
    if (kind == "hex" || kind == "opaque")
        return {type, octets(from_hex(rest))};
    if (kind == "oid")
        return {type, oid(rest.substr(1))};
    if (kind == "ip") {
        std::string address;
        for (const std::string& part : split(rest, '.'))
            address += word(std::stoul(part), 1);
        return {type, octets(address)};
    }
    return {type, rest.empty() ? "" : word(std::stoll(rest), kind == "counter64" ? 8 : 4)};
}

} // namespace

std::string agentx_varbind(const Varbind& varbind)
{
    const auto [type, value] = typed(varbind.value);
    return word(type) + oid(varbind.oid) + value;
}

std::string agentx_notify(const std::string& varbinds)
{
    constexpr unsigned version = 1, notify_pdu = 12;
    return Packet().put8(0, version).put8(1, notify_pdu).put32(16, varbinds.size()).bytes +
           varbinds;
}

std::string agentx_notify(unsigned up_time, const std::string& trap,
                          const std::vector<Varbind>& varbinds)
{
    std::string list = agentx_varbind({"1.3.6.1.2.1.1.3.0", "ticks " + std::to_string(up_time)}) +
                       agentx_varbind({"1.3.6.1.6.3.1.1.4.1.0", "oid " + trap});
    for (const Varbind& varbind : varbinds)
        list += agentx_varbind(varbind);
    return agentx_notify(list);
}

} // namespace sim
