#include "woxd/service_requests.h"

#include "common/util/clock.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "woxd/log.h"
#include "woxd/packets.h"
#include "woxd/presence.h"

#include <sys/wait.h>

#include <algorithm>
#include <thread>

namespace {

constexpr std::chrono::seconds timer_step = 5s;
// Every woxd process that serves the management processor may be the one that an abort reaches,
// so the timers are found by their locks, not by the memory of the process that started them.
constexpr const char* timer_kind = "timer";

struct {
    // The timer processes that have not been waited for. Until then their ids cannot pass to
    // another process, so it is always safe to signal them.
    std::vector<pid_t> timers;
} state;

void forget_ended_timers()
{
    std::erase_if(state.timers,
                  [](pid_t timer) { return ::waitpid(timer, nullptr, WNOHANG) != 0; });
}

void run_timer(bool reboot, std::chrono::seconds delay, const std::string& reason, Fd presence)
{
    // The timer may outlive its parent, whose channel and connection must not stay open with it.
    ::closelog();
    close_inherited_descriptors(presence.get());

    ::syslog(LOG_INFO, "Shutdown timer started.\n");
    for (; delay > 0s; delay -= timer_step)
        std::this_thread::sleep_for(timer_step);

    if (reboot)
        ::syslog(LOG_ALERT, "The host is being rebooted due to %s.\n", reason.c_str());
    else
        ::syslog(LOG_ALERT, "The host is being shutdown due to %s.\n", reason.c_str());
    const int status = yvk_systemCmd(reboot ? "reboot" : "poweroff", -1, no_command_limit);
    debuglog("do_shutdown: system command returns [%d]\n", status);
    presence::withdraw(timer_kind, ::getpid());
}

void do_shutdown(bool reboot, std::chrono::seconds delay, const std::string& reason)
{
    std::signal(SIGCHLD, SIG_DFL); // a relay inherits the listener's indifference to its children
    presence::Handover presence(timer_kind);
    const pid_t timer =
        fork_session([&] { run_timer(reboot, delay, reason, std::move(presence.fd())); });
    if (timer < 0)
        return;
    presence.publish(timer);
    state.timers.push_back(timer);
    debuglog("Shutdown timer PID is [%d].\n", timer);
}

void abort_shutdown(const std::string& reason)
{
    ::syslog(LOG_INFO, "Shutdown due to %s has been Aborted.\n", reason.c_str());
    std::vector<pid_t> timers = presence::holders(timer_kind);
    for (const pid_t own : state.timers)
        if (std::ranges::find(timers, own) == timers.end())
            timers.push_back(own);
    if (timers.empty())
        debuglog("Shutdown timer PID is 0.  Nothing to terminate.\n");

    for (const pid_t timer : timers) {
        ::syslog(LOG_INFO, "Terminating Shutdown timer ( PID [%d])...\n", timer);
        ::kill(timer, SIGKILL);
        if (std::ranges::find(state.timers, timer) != state.timers.end())
            ::waitpid(timer, nullptr, 0);
        presence::withdraw(timer_kind, timer);
    }
    state.timers.clear();
}

} // namespace

void serve_event_log_request(ByteView packet)
{
    const auto request = bytes::read<pkt_0095>(packet);
    debuglog("case WRDX_QEL_LOG: Received log packet [0x%04x].\n", request.hdr.cmdno);
    dump_wrdx(packet);
    const std::string entry = bytes::text(bytes::slice(packet, sizeof request, request.size));
    ::syslog(LOG_ALERT, "%s", entry.c_str());
}

void serve_shutdown_request(ByteView packet)
{
    const auto request = bytes::read<pkt_0195>(packet);
    const std::string reason = bytes::text(bytes::slice(packet, sizeof request));
    const int delay = request.delay;
    debuglog("case WRDX_SHUTDOWN: Received log packet [0x%04x].\n", request.hdr.cmdno);
    dump_wrdx(packet);
    debuglog("Shutdown received: action [0x%x] delay [%d] reason [%s].\n", request.action, delay,
             reason.c_str());

    forget_ended_timers();
    const bool reboot = request.action & pkt_0195::reboot;
    if (!reboot && request.action & pkt_0195::abort)
        return abort_shutdown(reason);

    if (reboot)
        ::syslog(LOG_ALERT, "System will reboot in %d seconds due to %s.\n", delay, reason.c_str());
    else
        ::syslog(LOG_ALERT, "System will shutdown in %d seconds due to %s.\n", delay,
                 reason.c_str());
    do_shutdown(reboot, std::chrono::seconds(delay), reason);
}
