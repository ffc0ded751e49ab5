#include "qvrNic/data_access/adapter.h"

SpeedDuplex configured_speed_duplex(const ethtool_info& info)
{
    if (info.autoneg)
        return SpeedDuplex::auto_negotiation;
    switch (info.link_speed) {
    case 10:
        return info.full_duplex ? SpeedDuplex::full_10 : SpeedDuplex::half_10;
    case 100:
        return info.full_duplex ? SpeedDuplex::full_100 : SpeedDuplex::half_100;
    case 1000:
        return info.full_duplex ? SpeedDuplex::full_1000 : SpeedDuplex::other;
    case 10000:
        return info.full_duplex ? SpeedDuplex::full_10000 : SpeedDuplex::other;
    default:
        return SpeedDuplex::other;
    }
}

void Link::record(link_status_t reading)
{
    switch (reading) {
    case link_status_t::link_up:
        status_ = OperStatus::up;
        has_been_up_ = true;
        break;
    case link_status_t::link_down:
        status_ = OperStatus::down;
        break;
    case link_status_t::link_unknown:
        // A failure is not forgotten because the driver falls silent.
        if (status_ != OperStatus::down)
            status_ = OperStatus::unknown;
        break;
    }
}

Condition Link::condition() const
{
    if (!has_reading())
        return Condition::none;
    if (is_up())
        return Condition::ok;
    return has_been_up_ && status_ == OperStatus::down ? Condition::failed : Condition::other;
}

Condition overall_condition(std::span<const qvrNicIfPhysical_t> adapters)
{
    Condition overall = Condition::ok;
    for (const qvrNicIfPhysical_t& adapter : adapters) {
        if (adapter.link.condition() == Condition::failed)
            return Condition::failed;
        // Among the ports in this condition the last one decides.
        if (adapter.link.condition() == Condition::other)
            overall = adapter.link.has_been_up() ? Condition::other : Condition::ok;
    }
    return overall;
}
