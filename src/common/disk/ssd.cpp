#include "common/disk/ssd.h"

SsdLife assess_ssd(std::optional<std::uint32_t> power_on_hours, Endurance endurance)
{
    std::optional<std::uint32_t> used;
    if (endurance.known)
        used = endurance.percent_used;

    SsdLife life{.wear_status = wear_status(used),
                 .remaining_hours = get_remaining_hours(power_on_hours, used)};

    // A 16-bit counter that is all ones has no value, and then neither figure is served.
    constexpr std::uint32_t stuck_counter = 0xFFFF;
    if (power_on_hours != stuck_counter) {
        life.power_on_hours = power_on_hours.value_or(no_reading);
        life.percent_used = endurance.percent_used;
    }
    return life;
}
