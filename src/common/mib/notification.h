// Telling the management processor what has changed. A module that finds changes announces its
// group once and then notifies each of them. Without an AgentX session both are lost.
#pragma once

#include "common/mib/condition.h"
#include "common/mib/value.h"

#include <string_view>

// Writes the host-configuration-change record, raw, between the PDUs on the AgentX socket; woxd
// picks it out. Returns false when no session is open.
bool send_host_config_chg_to_Mox(std::string_view groups);

namespace mib {

// An enterprise-specific notification: sysName.0, qvrHoTrapFlags.0 with the condition, `details`.
void notify(int specific, Condition condition, const Varbinds& details);

void notify_cold_start();

Varbinds concatenate(Varbinds head, const Varbinds& tail);

} // namespace mib
