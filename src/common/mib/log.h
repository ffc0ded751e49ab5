// The SNMP library's log, through which the modules report. Until an output is chosen its messages
// go to standard error, as they do for the collector's whole life.
#pragma once

namespace mib {

[[gnu::format(printf, 1, 2)]] void log_error(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void log_info(const char* format, ...);

void log_to_stderr();
// As "yvkd", opening and closing syslog for each message.
void log_to_syslog();

// Prepares the outputs, those of the library's configuration file included: time stamps, a log file
// that is not held open between messages, and our name in the greeting.
void adopt_log_outputs();

void enable_debug_tokens(const char* tokens);

} // namespace mib
