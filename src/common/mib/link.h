// The AgentX sub-agent's link to the management processor's master. The library keeps it alive: it
// pings, and after a loss it reconnects and sends all registrations again. What the master refuses
// is sent again every 15 s until it has taken all.
#pragma once

#include "common/util/bytes.h"
#include "common/util/clock.h"

#include <functional>

namespace mib {

// Starts the library and makes the first attempt to open the session. `copy_notify` is given each
// Notify PDU before the master is.
void open_link(std::function<void(ByteView)> copy_notify);
// Sends the Close and stops the library.
void close_link();

// Sleeps until the master sends something or an alarm is due, and serves it, with what the library
// passes on within itself, before the due alarms run. Returns false when the wait fails or the
// process is told to stop.
bool wait_and_serve();

// Has wait_and_serve() call `action` once in each period.
void repeat_every(std::chrono::seconds period, void (*action)());
// Has wait_and_serve() call `action` once, after `delay`.
void call_after(std::chrono::seconds delay, void (*action)());

// The socket of the open session, or -1.
int yvk_sockfd();

// Leaves the launching shell: returns only in a grandchild, or false.
bool daemonize();

} // namespace mib
