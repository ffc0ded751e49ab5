// The reverse instance's child: it takes copies of yvkd's notifications from a socket and sends
// them on as traps. It keeps the running marker, which tells yvkd to connect.
#pragma once

#include "common/util/fd.h"
#include "woxd/reverse/host_agent.h"

#include <sys/types.h>

// Starts the child and returns at once, with its id; negative when it could not be started. Of the
// parent's descriptors the child keeps only `instance`, the lock that marks the running instance.
pid_t wox_rev_proxy_yvk(const HostAgent& agent, const Fd& instance);
