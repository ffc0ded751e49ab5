// How worn a solid-state disk is, and how long it has left, from its percentage of endurance used.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

enum class WearStatus : std::uint8_t {
    other = 1, // not solid-state, or the wear cannot be read
    ok = 2,
    five_percent_left = 4,
    two_percent_left = 5,
    worn_out = 6,
};

// What a counter or gauge reads when there is no value.
inline constexpr std::uint32_t no_reading = 0xFFFFFFFF;

constexpr WearStatus wear_status(std::optional<std::uint32_t> percent_used)
{
    if (!percent_used)
        return WearStatus::other;
    if (*percent_used < 95)
        return WearStatus::ok;
    if (*percent_used < 98)
        return WearStatus::five_percent_left;
    return *percent_used < 100 ? WearStatus::two_percent_left : WearStatus::worn_out;
}

// The hours left if the disk goes on wearing as it has; no_reading until it has run and worn.
constexpr std::uint32_t get_remaining_hours(std::optional<std::uint32_t> power_on_hours,
                                            std::optional<std::uint32_t> percent_used)
{
    const std::int64_t hours = power_on_hours.value_or(0);
    const std::int64_t percent = percent_used.value_or(0);
    if (hours == 0 || hours == no_reading || percent == 0)
        return no_reading;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(hours * 100 / percent - hours, 0, no_reading));
}
