// What woxd -E and woxd -R do before the process detaches as the reverse instance.
#pragma once

#include "common/util/fd.h"
#include "woxd/reverse/host_agent.h"

// Each returns false, having said why, when the program is to end instead; failed() then tells
// whether it ends with a failure. Neither goes on while the instance runs: the look for it and
// the taking of its lock are one step. Neither starts an instance where its lock cannot be made.
class ReverseStart {
public:
    // -E: stores the mode, then goes on as -R.
    bool enable();
    // -R
    bool prepare();

    bool chosen() const { return chosen_; }
    bool failed() const { return failed_; }
    const HostAgent& agent() const { return agent_; }

    // Once the process is about to become the instance: what it holds from now on, which its
    // processes share. Lets go of the start lock.
    Fd take_instance_lock();

private:
    bool check_host_snmp();
    bool hold_start_lock();
    void say_failed();
    void fail();

    HostAgent agent_;
    bool checked_ = false;
    bool stored_ = false;
    bool chosen_ = false;
    bool failed_ = false;
    Fd start_lock_;
    Fd instance_;
};
