// What the host announces. A real snmptrapd receives the notifications from the master, and
// /sim/mp/notifications has each one whole. /sim/mp/events has them without their envelope, among
// the configuration-change records, in the order in which the host sent them.
#pragma once

#include "sim/common/packet.h"

namespace sim {

inline constexpr unsigned configuration_change = 0x0096;

bool start_trap_receiver();

// Waits for the coldStart with which snmpd announces itself, and keeps it out of the logs.
bool await_master_cold_start();

// A Notify is on its way to the master; later records must not overtake it. Returns what names it.
unsigned expect_notification();
// It did not reach the master, or the master refused it: no trap will come of it.
void forget_notification(unsigned notification);

void note_configuration_change(const Packet& record);

} // namespace sim
