#include "common/util/log.h"

#include <syslog.h>

#include <array>
#include <cerrno>
#include <cstdio>

bool debugMode = false;

void syslog_as(const char* identity, int priority, const char* format, va_list arguments)
{
    const int error = errno; // callers log a failure first and look at its reason afterwards
    std::array<char, 512> message;
    std::vsnprintf(message.data(), message.size(), format, arguments);
    ::openlog(identity, LOG_PID, LOG_USER);
    ::syslog(priority, "%s", message.data());
    ::closelog();
    errno = error;
}

void yvk_syslog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    syslog_as("yvkd", LOG_INFO, format, arguments);
    va_end(arguments);
}

void kry_syslog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    syslog_as("yvkd-kry", LOG_INFO, format, arguments);
    va_end(arguments);
}

void debugMsg(const char* format, ...)
{
    if (!debugMode)
        return;
    va_list arguments;
    va_start(arguments, format);
    syslog_as("YVKDEBUG", LOG_INFO, format, arguments);
    va_end(arguments);
}
