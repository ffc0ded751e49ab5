// The numeric SMI values.
#pragma once

#include "woxd/snmp/syntax.h"

#include <compare>
#include <string>

namespace travine {

template <class T, Syntax syntax>
struct Number {
    T value = 0;

    static constexpr Syntax get_syntax() { return syntax; }
    std::string get_printable() const { return std::to_string(value); }
    auto operator<=>(const Number&) const = default;
};

using SnmpInt32 = Number<std::int32_t, Syntax::integer>;
using SnmpUInt32 = Number<std::uint32_t, Syntax::unsigned32>;
using Counter32 = Number<std::uint32_t, Syntax::counter32>;
using Gauge32 = Number<std::uint32_t, Syntax::gauge32>;
// Hundredths of a second; prints as "2 days, 3:04:05.06".
using TimeTicks = Number<std::uint32_t, Syntax::time_ticks>;

template <>
std::string TimeTicks::get_printable() const;

// Its arithmetic wraps round, and a division by zero gives zero.
struct Counter64 {
    std::uint64_t value;

    constexpr Counter64(std::uint64_t number = 0) : value(number) {}
    constexpr Counter64(std::uint32_t high, std::uint32_t low)
        : value(std::uint64_t{high} << 32 | low)
    {
    }

    std::uint32_t high() const { return static_cast<std::uint32_t>(value >> 32); }
    std::uint32_t low() const { return static_cast<std::uint32_t>(value); }
    void set_high(std::uint32_t half) { *this = {half, low()}; }
    void set_low(std::uint32_t half) { *this = {high(), half}; }

    static constexpr Syntax get_syntax() { return Syntax::counter64; }
    std::string get_printable() const;

    friend auto operator<=>(const Counter64&, const Counter64&) = default;
    friend Counter64 operator+(Counter64 a, Counter64 b) { return a.value + b.value; }
    friend Counter64 operator-(Counter64 a, Counter64 b) { return a.value - b.value; }
    friend Counter64 operator*(Counter64 a, Counter64 b) { return a.value * b.value; }
    friend Counter64 operator/(Counter64 a, Counter64 b) { return b.value ? a.value / b.value : 0; }
};

} // namespace travine
