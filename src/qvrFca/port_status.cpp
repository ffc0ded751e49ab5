#include "qvrFca/port_status.h"

#include "common/util/text.h"

namespace {

// A line reads "vmhba3  lpfc  link-up  fc.NODENAME:PORTNAME  description".
std::optional<bool> listed_link_is_up(std::string_view listing, std::string_view driverName,
                                      std::string_view portWWNstr)
{
    for (const std::string_view line : text::lines(listing)) {
        const std::string_view port_name = text::after(text::word(line, 3), ":");
        if (!port_name.empty() && text::contains(portWWNstr, port_name) &&
            text::contains(text::word(line, 1), driverName))
            return text::word(line, 2) == "link-up";
    }
    return std::nullopt;
}

} // namespace

FcHostStatus decodeFcHostStatus(HBA_PORTSTATE portState)
{
    switch (portState) {
    case HBA_PORTSTATE::unknown:
        return FcHostStatus::other;
    case HBA_PORTSTATE::online:
        return FcHostStatus::ok;
    case HBA_PORTSTATE::offline:
    case HBA_PORTSTATE::bypassed:
    case HBA_PORTSTATE::diagnostics:
        return FcHostStatus::loop_degraded;
    case HBA_PORTSTATE::link_down:
        return FcHostStatus::not_connected;
    case HBA_PORTSTATE::error:
        return FcHostStatus::failed;
    default:
        return FcHostStatus::none;
    }
}

Condition updateFcaHostCondition(FcHostStatus status)
{
    switch (status) {
    case FcHostStatus::other:
        return Condition::other;
    case FcHostStatus::ok:
        return Condition::ok;
    case FcHostStatus::loop_degraded:
    case FcHostStatus::not_connected:
        return Condition::degraded;
    default:
        return Condition::failed;
    }
}

HBA_PORTSTATE check_OS_FC_link(HBA_PORTSTATE portState, std::string_view listing,
                               std::string_view driverName, std::string_view portWWNstr)
{
    const bool is_standard =
        portState >= HBA_PORTSTATE::unknown && portState <= HBA_PORTSTATE::loopback;
    if (is_standard && portState != HBA_PORTSTATE::online)
        return portState;

    const auto up = listed_link_is_up(listing, driverName, portWWNstr);
    if (!up)
        return portState;
    return *up ? HBA_PORTSTATE::online : HBA_PORTSTATE::link_down;
}

FcHostStatus PortHistory::update(HBA_PORTSTATE reported, std::optional<HBA_PORTSTATE> corrected)
{
    // Between two listings a correction stands while the library has no news. Otherwise the port
    // would flap with every load that comes early.
    if (corrected || reported != reported_)
        portState_ = corrected.value_or(reported);
    reported_ = reported;

    if (!portState_at_boot_ || portState_ == HBA_PORTSTATE::online)
        portState_at_boot_ = portState_;
    // A port that has never had a link probably has no cable, which is no fault.
    if (portState_at_boot_ == HBA_PORTSTATE::link_down)
        return FcHostStatus::other;
    return decodeFcHostStatus(portState_);
}
