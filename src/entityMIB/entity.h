// The entity MIB (RFC 4133): one physical row for the server, one logical row for the host's own
// SNMP agent while that is enabled.
#pragma once

void init_entityPhysical();
void init_entityLogical();
