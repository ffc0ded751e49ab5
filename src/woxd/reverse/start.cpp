#include "woxd/reverse/start.h"

#include "common/channel/agentx.h"
#include "common/util/process.h"
#include "woxd/log.h"
#include "woxd/mode.h"
#include "woxd/stop_request.h"

#include <cstdio>

bool ReverseStart::enable()
{
    if (!passes_support_gate())
        return false;
    woxlog(LOG_INFO, "esxcli: Enable and start WOX Reverse Proxy Service.\n");

    if (reverse_mode_enabled()) {
        std::puts("WOX Reverse Mode is already enabled.");
        if (!reverse_instance_running())
            return prepare();
        std::puts("WOX Reverse Proxy Service is already running.");
        return false;
    }

    checked_ = check_host_snmp();
    if (!checked_)
        return false;
    if (store_reverse_mode_enabled())
        return prepare();
    std::puts("Failed to enable WOX Reverse Mode.  Please try again later.");
    return false;
}

bool ReverseStart::prepare()
{
    if (!checked_ && !check_host_snmp())
        return false;
    files::remove(stop_wox_rev);
    list_host_ipaddresses();
    log_as_reverse_instance();
    set_process_name("woxd_rev");
    chosen_ = true;
    return true;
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
