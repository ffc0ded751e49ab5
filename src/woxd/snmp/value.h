// An SMI value of any kind, and the conversions between the kinds.
#pragma once

#include "woxd/snmp/address.h"
#include "woxd/snmp/numbers.h"
#include "woxd/snmp/octet_str.h"
#include "woxd/snmp/oid.h"

#include <optional>
#include <variant>

namespace travine {

struct Null {
    static constexpr Syntax get_syntax() { return Syntax::null; }
    std::string get_printable() const { return {}; }
    bool operator==(const Null&) const = default;
};

using SnmpSyntax = std::variant<Null, SnmpInt32, SnmpUInt32, Counter32, Gauge32, TimeTicks,
                                Counter64, OctetStr, Oid, GenAddress>;

Syntax get_syntax(const SnmpSyntax& value);
std::string get_printable(const SnmpSyntax& value);
bool valid(const SnmpSyntax& value);

// The number in a value of one of the 32-bit kinds; a negative one in two's complement.
std::optional<std::uint32_t> number_in(const SnmpSyntax& value);
// The bytes of a string or an address.
std::optional<ByteView> octets_in(const SnmpSyntax& value);

// The value as a T, if T accepts its kind. T is an SMI class, std::int32_t, std::uint32_t or Bytes.
template <class T>
std::optional<T> convert(const SnmpSyntax& value)
{
    if constexpr (AnyAddress<T>) {
        T address;
        const auto octets = octets_in(value);
        if (!octets || octets->size() != address.data().size())
            return std::nullopt;
        address.set_data(*octets);
        return address;
    } else {
        // The 32-bit kinds accept one another, but only a gauge accepts a gauge.
        const auto number = number_in(value);
        if (!number || (get_syntax(value) == Syntax::gauge32 && !std::is_same_v<T, Gauge32>))
            return std::nullopt;
        return T{static_cast<decltype(T::value)>(*number)};
    }
}

template <>
std::optional<std::int32_t> convert(const SnmpSyntax& value);
template <>
std::optional<std::uint32_t> convert(const SnmpSyntax& value);
template <>
std::optional<Bytes> convert(const SnmpSyntax& value);
template <>
std::optional<Counter64> convert(const SnmpSyntax& value);
template <>
std::optional<OctetStr> convert(const SnmpSyntax& value);
template <>
std::optional<Oid> convert(const SnmpSyntax& value);
template <>
std::optional<GenAddress> convert(const SnmpSyntax& value);

} // namespace travine
