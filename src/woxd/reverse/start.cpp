#include "woxd/reverse/start.h"

#include "common/channel/agentx.h"
#include "common/util/process.h"
#include "woxd/log.h"
#include "woxd/mode.h"
#include "woxd/presence.h"
#include "woxd/stop_request.h"

#include <cstdio>

bool ReverseStart::enable()
{
    if (!passes_support_gate())
        return false;
    woxlog(LOG_INFO, "esxcli: Enable and start WOX Reverse Proxy Service.\n");
    hold_start_lock(); // so that a second -E reads the mode that this one stores

    if (reverse_mode_enabled()) {
        std::puts("WOX Reverse Mode is already enabled.");
        return prepare();
    }

    checked_ = check_host_snmp();
    if (!checked_)
        return false;
    stored_ = store_reverse_mode_enabled();
    if (stored_)
        return prepare();
    std::puts("Failed to enable WOX Reverse Mode.  Please try again later.");
    return false;
}

bool ReverseStart::prepare()
{
    hold_start_lock();
    if (!instance_ && !presence::claim(reverse_instance, instance_)) {
        if (stored_)
            std::puts("WOX Reverse Mode is Enabled.");
        // The latest command wins: a stop that the instance has not yet carried out is taken
        // back, and it runs on. One that is ending waits for this command before it decides.
        files::remove(stop_wox_rev);
        std::puts("WOX Reverse Proxy Service is already running.");
        return false;
    }
    if (!checked_ && !check_host_snmp())
        return false;
    files::remove(stop_wox_rev);
    list_host_ipaddresses();
    log_as_reverse_instance();
    set_process_name("woxd_rev");
    chosen_ = true;
    return true;
}

Fd ReverseStart::take_instance_lock()
{
    start_lock_.reset();
    return std::move(instance_);
}

void ReverseStart::hold_start_lock()
{
    if (!start_lock_)
        start_lock_ = presence::hold(reverse_start);
}

bool ReverseStart::check_host_snmp()
{
    agent_ = snmpEnabled();
    if (agent_.snmp_enabled)
        return true;
    constexpr const char* refusal =
        "ESXi Host SNMP disabled. Cannot enable and run WOX Reverse Proxy.";
    std::puts(refusal);
    woxlog(LOG_INFO, "%s\n", refusal);
    return false;
}
