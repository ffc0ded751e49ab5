#include "woxd/snmp/numbers.h"

#include "common/util/text.h"

namespace travine {

template <>
std::string TimeTicks::get_printable() const
{
    constexpr long second = 100, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    const long ticks = value;
    const long days = ticks / day;
    std::string time = text::format("%ld:%02ld:%02ld.%02ld", ticks % day / hour,
                                    ticks % hour / minute, ticks % minute / second, ticks % second);
    if (days == 0)
        return time;
    return (days == 1 ? "1 day " : text::format("%ld days, ", days)) + time;
}

std::string Counter64::get_printable() const
{
    return high() != 0 ? text::format("0x%X%08X", high(), low()) : std::to_string(low());
}

} // namespace travine
