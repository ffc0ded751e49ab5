// The MIB modules, in the order in which they start, are checked and stop.
#pragma once

#include <span>

void init_yvk_modules();
void deinit_yvk_modules();

// Each check limits its own rate and returns at once when it is not due.
using StatusCheck = void (*)();
std::span<const StatusCheck> status_checks();
