// The main process's loop.
#pragma once

#include "yvkd/reverse_proxy.h"

// Serves the master until the process is told to stop, running one status check after each wake-up.
// It has no timer of its own: when nothing is asked, the library's pings turn it.
void run_yvk_loop(ReverseProxy& reverse_proxy);
