// The DateAndTime of RFC 2579, in its form without a time zone.
#pragma once

#include <array>
#include <cstdint>

namespace mib {

using DateAndTime = std::array<std::uint8_t, 8>;

constexpr DateAndTime date_and_time(int year, int month, int day, int hour = 0, int minute = 0,
                                    int second = 0)
{
    const auto octet = [](int value) { return static_cast<std::uint8_t>(value); };
    return {octet(year >> 8), octet(year),   octet(month),  octet(day),
            octet(hour),      octet(minute), octet(second), 0};
}

} // namespace mib
