// The forward instance: it stands in for the management processor's AgentX master on the host, and
// relays each connection over a channel of its own, in a process of its own.
#pragma once

[[noreturn]] void woxd_forward();
