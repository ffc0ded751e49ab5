// A NIC port, as both kinds of driver see it.
#pragma once

#include "sim/common/state.h"

namespace sim {

class Nic : public State {
public:
    explicit Nic(const std::string& name) : State("/sim/nic/" + name) {}

    // Counts a call of the driver; false when it is one that fails.
    bool answers() { return has("driver") && !count_down("failing_calls"); }

    bool link_up() const { return text("link") == "up"; }
    bool full_duplex() const { return link_up() && text("duplex") == "full"; }
};

} // namespace sim
