// The programs' own syslog lines. Syslog is opened for each message, because several identities
// share a process.
#pragma once

#include <cstdarg>

// One message of at most 511 characters, with the process id, at facility user.
[[gnu::format(printf, 3, 0)]] void syslog_as(const char* identity, int priority, const char* format,
                                             va_list arguments);

// At info, as "yvkd".
[[gnu::format(printf, 1, 2)]] void yvk_syslog(const char* format, ...);
// At info, as "yvkd-kry".
[[gnu::format(printf, 1, 2)]] void kry_syslog(const char* format, ...);

// At info, as "YVKDEBUG", while debugMode is set (from a debugger: no option sets it).
[[gnu::format(printf, 1, 2)]] void debugMsg(const char* format, ...);
extern bool debugMode;
