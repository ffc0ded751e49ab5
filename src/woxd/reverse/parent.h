// The reverse instance's parent: it takes the management processor's own notifications from a
// channel and sends them on as traps.
#pragma once

#include "common/util/fd.h"
#include "woxd/reverse/host_agent.h"

// Starts the child too, and another whenever one dies. Returns when told to stop, once the child
// has ended and `instance`, the lock that marks the running instance, has been let go.
void woxd_reverse(const HostAgent& agent, Fd instance);
