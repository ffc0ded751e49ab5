// woxd's syslog lines, the debug output that marker files under /tmp switch on, and the end of a
// process that cannot go on.
#pragma once

#include "common/util/bytes.h"

#include <syslog.h>

#include <cstdlib>

// From here on the process logs as "woxd_rev" instead of "woxd".
void log_as_reverse_instance();

// LOG_ERR for failures, LOG_INFO for everything else.
[[gnu::format(printf, 2, 3)]] void woxlog(int priority, const char* format, ...);

// Looks for the markers, once, at start.
void init_debug_mode();

// With /tmp/woxd.text.
[[gnu::format(printf, 1, 2)]] void debuglog(const char* format, ...);
// The same, but as "woxd_rev" even before the process has taken that role.
[[gnu::format(printf, 1, 2)]] void reverse_debuglog(const char* format, ...);
bool debug_mode();

// With /tmp/wrdx.text as well: a channel packet's header, after `heading` if there is one.
void dump_wrdx(ByteView packet, const char* heading = nullptr);
bool debug_wrdx();

// With /tmp/agentx.text as well: `heading`, then the PDU that `data` begins with.
void dump_agentx(ByteView data, const char* heading);

// Unless `success`, has `complain` say why and ends the process with failure.
template <class Complaint>
void require(bool success, const Complaint& complain)
{
    if (success)
        return;
    complain();
    std::exit(EXIT_FAILURE);
}
