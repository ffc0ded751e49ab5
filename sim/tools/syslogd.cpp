// Copies /dev/log to /var/log/syslog, in lines of the form "user.info yvkd[12]: text".
#include "sim/common/control.h"
#include "sim/common/state.h"

#include <syslog.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

std::string priority_name(int priority)
{
    constexpr std::array levels{"emerg",   "alert",  "crit", "err",
                                "warning", "notice", "info", "debug"};
    const int facility = priority & LOG_FACMASK;
    const std::string origin = facility == LOG_USER     ? "user"
                               : facility == LOG_DAEMON ? "daemon"
                                                        : std::to_string(LOG_FAC(priority));
    return origin + '.' + levels[LOG_PRI(priority)];
}

// A message is "<14>Jan 31 12:00:05 yvkd[12]: text".
std::string to_line(std::string message)
{
    constexpr std::size_t time_stamp = 16;
    const int priority = std::atoi(message.c_str() + 1);
    message.erase(0, message.find('>') + time_stamp);
    if (message.ends_with('\n'))
        message.pop_back();
    return priority_name(priority) + message;
}

} // namespace

int main()
{
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    if (!sim::SocketAddress("/dev/log").bind(socket) || !sim::replace_file("/var/log/syslog", "") ||
        ::daemon(0, 0) != 0) {
        std::perror("sim-syslogd");
        return 1;
    }

    std::array<char, 8192> message;
    for (;;)
        if (const ssize_t size = ::recv(socket, message.data(), message.size(), 0); size > 0)
            sim::append_line("/var/log/syslog", to_line(std::string(message.data(), size)));
}
