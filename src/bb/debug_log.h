// The health-log process's debug log, the only place where its failures are told.
#pragma once

// Deletes the last run's log and decides whether there is to be one.
void BB_INIT_DEBUG();

[[gnu::format(printf, 1, 2)]] void LOG(const char* format, ...);
