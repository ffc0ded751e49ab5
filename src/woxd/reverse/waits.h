// The waits of the reverse processes. None keeps them from the stop request for more than a second.
#pragma once

#include "common/util/fd.h"

#include <chrono>

void sleep_unless_stopped(std::chrono::seconds duration);

// Returns the poll events; 0 when there were none for a second.
short await_input(const Fd& fd);
