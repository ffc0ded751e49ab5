// Moves the host's clock, from one deadline to the next and only while every other process is at
// rest. Work therefore takes no host time to speak of, however loaded the machine is, and nothing
// that is under way times out because of a jump.
//
// A process that never comes to rest ends the caller, with a message that names it.
#pragma once

#include "sim/common/clock.h"

#include <functional>

namespace sim {

// Returns when everybody has done what can be done without time passing.
void settle();

// Settles, lets the time pass, and settles again.
void advance(Duration duration);

// Lets time pass, a second at a time, until `done` holds; false when `limit` has passed first.
bool advance_until(const std::function<bool()>& done, Duration limit);

// Cuts every wait short, for ever.
[[noreturn]] void run_on();

} // namespace sim
