// The reverse instance's parent: it takes the management processor's own notifications from a
// channel and sends them on as traps.
#pragma once

#include "woxd/reverse/host_agent.h"

// Starts the child too. Returns when told to stop.
void woxd_reverse(const HostAgent& agent);
