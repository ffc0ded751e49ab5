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
    if (!hold_start_lock()) // so that a second -E reads the mode that this one stores
        return false;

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
    say_failed();
    return false;
}

bool ReverseStart::prepare()
{
    if (!hold_start_lock())
        return false;
    presence::Outcome claimed =
        instance_ ? presence::Outcome::taken : presence::claim(reverse_instance, instance_);
    // Without the lock no instance can be told apart from a second one, so none starts; one that
    // runs from before is known by its name.
    if (claimed == presence::Outcome::unusable) {
        if (!other_process_named(reverse_process_name)) {
            fail();
            return false;
        }
        claimed = presence::Outcome::busy;
    }
    if (claimed == presence::Outcome::busy) {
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
    set_process_name(reverse_process_name);
    chosen_ = true;
    return true;
}

Fd ReverseStart::take_instance_lock()
{
    start_lock_.reset();
    return std::move(instance_);
}

// Another command may hold it for as long as a stop may take, and not for ever: one that was
// stopped itself holds it until it goes on.
bool ReverseStart::hold_start_lock()
{
    if (!start_lock_ &&
        presence::hold(reverse_start, start_lock_, longest_start_wait) == presence::Outcome::busy) {
        fail();
        return false;
    }
    return true;
}

void ReverseStart::say_failed()
{
    std::puts("Failed to enable WOX Reverse Mode.  Please try again later.");
}

// Unlike a mode that could not be stored, which the command's answer alone tells, a start that
// could not be carried out is a failure of the command.
void ReverseStart::fail()
{
    say_failed();
    failed_ = true;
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
