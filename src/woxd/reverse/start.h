// What woxd -E and woxd -R do before the process detaches as the reverse instance.
#pragma once

#include "woxd/reverse/host_agent.h"

// Each returns false, having said why, when the program is to end instead.
class ReverseStart {
public:
    // -E: stores the mode, then goes on as -R unless the instance runs already.
    bool enable();
    // -R
    bool prepare();

    bool chosen() const { return chosen_; }
    const HostAgent& agent() const { return agent_; }

private:
    bool check_host_snmp();

    HostAgent agent_;
    bool checked_ = false;
    bool chosen_ = false;
};
