#include "sim/common/notify.h"

#include "sim/common/packet.h"
#include "sim/common/state.h"

#include <algorithm>
#include <map>

namespace sim {
namespace {

constexpr unsigned network_byte_order = 0x10;

class Encoder {
public:
    explicit Encoder(std::endian order) : order_(order) {}

    std::string word(std::uint64_t value, std::size_t width = 4) const
    {
        std::string bytes = Packet().put_number(0, width, value).bytes;
        if (order_ == std::endian::big)
            std::ranges::reverse(bytes);
        return bytes;
    }

    std::string octets(const std::string& data) const
    {
        return word(data.size()) + data + std::string(-data.size() % 4, '\0');
    }

    std::string oid(const std::string& dotted) const
    {
        constexpr std::size_t prefix_arcs = 5;
        std::vector<std::string> arcs = split(dotted, '.');
        unsigned prefix = 0;
        if (dotted.starts_with("1.3.6.1.")) {
            prefix = std::stoul(arcs[prefix_arcs - 1]);
            arcs.erase(arcs.begin(), arcs.begin() + prefix_arcs);
        }
        // n_subid, prefix, include and reserved are single bytes, whatever the order.
        std::string encoded = Packet().put8(0, arcs.size()).put8(1, prefix).put8(3, 0).bytes;
        for (const std::string& arc : arcs)
            encoded += word(std::stoul(arc));
        return encoded;
    }

    // The type, and the bytes that follow the name.
    std::pair<unsigned, std::string> typed(const std::string& value) const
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
                address += static_cast<char>(std::stoul(part));
            return {type, octets(address)};
        }
        return {type, rest.empty() ? "" : word(std::stoll(rest), kind == "counter64" ? 8 : 4)};
    }

private:
    std::endian order_;
};

} // namespace

std::string agentx_varbind(const Varbind& varbind, std::endian order)
{
    const Encoder encoder(order);
    const auto [type, value] = encoder.typed(varbind.value);
    return encoder.word(type, 2) + encoder.word(0, 2) + encoder.oid(varbind.oid) + value;
}

std::string agentx_notify(const std::string& varbinds, std::endian order)
{
    constexpr unsigned version = 1, notify_pdu = 12;
    const unsigned flags = order == std::endian::big ? network_byte_order : 0;
    return Packet()
               .put8(0, version)
               .put8(1, notify_pdu)
               .put8(2, flags)
               .put(16, Encoder(order).word(varbinds.size()))
               .bytes +
           varbinds;
}

std::string agentx_notify(unsigned up_time, const std::string& trap,
                          const std::vector<Varbind>& varbinds, std::endian order)
{
    std::string list =
        agentx_varbind({"1.3.6.1.2.1.1.3.0", "ticks " + std::to_string(up_time)}, order) +
        agentx_varbind({"1.3.6.1.6.3.1.1.4.1.0", "oid " + trap}, order);
    for (const Varbind& varbind : varbinds)
        list += agentx_varbind(varbind, order);
    return agentx_notify(list, order);
}

} // namespace sim
