// What the management processor asks of the host itself. Whichever process holds the channel that
// a request arrives on serves it.
#pragma once

#include "common/util/bytes.h"

// Writes an entry of the management processor's event log to syslog.
void serve_event_log_request(ByteView packet);

// Starts a timer for a reboot or power-off, or cancels every timer of the host's woxd processes.
void serve_shutdown_request(ByteView packet);
