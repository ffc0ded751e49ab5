/*
 * Passes the modules' messages to the SNMP library's log and replaces the handlers behind its
 * outputs, so that the library's greeting is reworded just before it is written. An output has to
 * be registered before adopt_log_outputs() runs, as that changes only those the library lists at
 * that moment.
 */
#include "common/mib/log.h"

#include "common/mib/library.h"
#include "common/util/text.h"

#include <syslog.h>

#include <utility>

namespace mib {
namespace {

// The library greets a new session with a fixed text; ours names the sub-agent.
std::string reworded(std::string message)
{
    // Both texts must be found: "NET-SNMP version N AgentX subagent connected" gets "YVK " before
    // "AgentX", and other messages pass unchanged.
    if (message.starts_with("NET-SNMP version "))
        if (const auto place = message.find("AgentX subagent connected"); place != message.npos)
            message.insert(place, "YVK ");
    return message;
}

int write_to_syslog(netsnmp_log_handler* /*output*/, int priority, const char* message)
{
    ::openlog("yvkd", LOG_CONS | LOG_PID, LOG_DAEMON);
    ::syslog(priority, "%s", reworded(message).c_str());
    ::closelog();
    return 1;
}

int write_to_stream(netsnmp_log_handler* output, int priority, const char* message)
{
    return log_handler_stdouterr(output, priority, reworded(message).c_str());
}

// The library opens the file for appending whenever it finds it closed.
int write_to_file(netsnmp_log_handler* output, int priority, const char* message)
{
    const int result = log_handler_file(output, priority, reworded(message).c_str());
    // The library keeps the open FILE in magic. Clearing it marks the file as closed, so the next
    // message opens it by name again, even if it was renamed meanwhile.
    if (output->magic)
        std::fclose(static_cast<FILE*>(std::exchange(output->magic, nullptr)));
    return result;
}

} // namespace

void log_error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    snmp_log(LOG_ERR, "%s", text::vformat(format, arguments).c_str());
    va_end(arguments);
}

void log_info(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    snmp_log(LOG_INFO, "%s", text::vformat(format, arguments).c_str());
    va_end(arguments);
}

void log_to_stderr()
{
    snmp_enable_stderrlog();
}

void log_to_syslog()
{
    // The type NONE keeps adopt_log_outputs() from replacing this handler, and LOG_DEBUG lets
    // every priority through.
    if (auto* output = netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG))
        output->handler = write_to_syslog;
}

void adopt_log_outputs()
{
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_LOG_TIMESTAMP, 1);
    for (netsnmp_log_handler* output = get_logh_head(); output; output = output->next) {
        if (output->type == NETSNMP_LOGHANDLER_STDERR || output->type == NETSNMP_LOGHANDLER_STDOUT)
            output->handler = write_to_stream;
        else if (output->type == NETSNMP_LOGHANDLER_FILE)
            output->handler = write_to_file;
    }
}

void enable_debug_tokens(const char* tokens)
{
    debug_register_tokens(tokens);
    snmp_set_do_debugging(1);
}

} // namespace mib
