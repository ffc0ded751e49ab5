#include "woxd/snmp/value.h"

namespace travine {

Syntax get_syntax(const SnmpSyntax& value)
{
    return std::visit([](const auto& held) { return held.get_syntax(); }, value);
}

std::string get_printable(const SnmpSyntax& value)
{
    return std::visit([](const auto& held) { return held.get_printable(); }, value);
}

bool valid(const SnmpSyntax& value)
{
    if (const auto* oid = std::get_if<Oid>(&value))
        return oid->valid();
    const auto* address = std::get_if<GenAddress>(&value);
    return !address || address->valid();
}

std::optional<std::uint32_t> number_in(const SnmpSyntax& value)
{
    const auto number = [](const auto& held) -> std::optional<std::uint32_t> {
        if constexpr (requires { requires sizeof held.value == sizeof(std::uint32_t); })
            return static_cast<std::uint32_t>(held.value);
        return std::nullopt;
    };
    return std::visit(number, value);
}

std::optional<ByteView> octets_in(const SnmpSyntax& value)
{
    if (const auto* string = std::get_if<OctetStr>(&value))
        return string->data();
    if (const auto* address = std::get_if<GenAddress>(&value); address && address->valid())
        return address->data();
    return std::nullopt;
}

template <>
std::optional<std::int32_t> convert(const SnmpSyntax& value)
{
    const auto* integer = std::get_if<SnmpInt32>(&value);
    return integer ? std::optional(integer->value) : std::nullopt;
}

template <>
std::optional<std::uint32_t> convert(const SnmpSyntax& value)
{
    return get_syntax(value) != Syntax::integer ? number_in(value) : std::nullopt;
}

template <>
std::optional<Bytes> convert(const SnmpSyntax& value)
{
    const auto octets = octets_in(value);
    if (!octets || get_syntax(value) != Syntax::octets)
        return std::nullopt;
    return Bytes(octets->begin(), octets->end());
}

template <>
std::optional<Counter64> convert(const SnmpSyntax& value)
{
    if (const auto* counter = std::get_if<Counter64>(&value))
        return *counter;
    return get_syntax(value) != Syntax::unsigned32 ? number_in(value) : std::nullopt;
}

template <>
std::optional<OctetStr> convert(const SnmpSyntax& value)
{
    return std::optional<OctetStr>(octets_in(value));
}

template <>
std::optional<Oid> convert(const SnmpSyntax& value)
{
    const auto* oid = std::get_if<Oid>(&value);
    return oid && oid->valid() ? std::optional(*oid) : std::nullopt;
}

template <>
std::optional<GenAddress> convert(const SnmpSyntax& value)
{
    const auto* held = std::get_if<GenAddress>(&value);
    const GenAddress address = held ? *held : GenAddress(octets_in(value).value_or(ByteView()));
    return address.valid() ? std::optional(address) : std::nullopt;
}

} // namespace travine
