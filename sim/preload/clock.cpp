// The calls that tell the time.
#include "sim/common/state.h"
#include "sim/preload/preload.h"

#include <sys/auxv.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <unistd.h>

#include <string_view>

using namespace std::chrono_literals;

bool sim::on_host_clock()
{
    static const std::string_view program = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    return !program.starts_with("/usr/bin/snmp") && !program.starts_with("/usr/sbin/snmp");
}

namespace {

sim::Duration now(clockid_t clock)
{
    return sim::on_host_clock() ? sim::host_time(clock) : sim::real_time(clock);
}

} // namespace

SIM_EXPORT int clock_gettime(clockid_t clock, timespec* time) noexcept
{
    if (clock < 0 || clock == CLOCK_PROCESS_CPUTIME_ID || clock == CLOCK_THREAD_CPUTIME_ID)
        return ::syscall(SYS_clock_gettime, clock, time);
    *time = sim::to_timespec(now(clock));
    return 0;
}

SIM_EXPORT int gettimeofday(timeval* time, void* /*zone*/) noexcept
{
    const sim::Duration since_epoch = now(CLOCK_REALTIME);
    *time = {.tv_sec = since_epoch / 1s, .tv_usec = since_epoch % 1s / 1us};
    return 0;
}

SIM_EXPORT time_t time(time_t* copy) noexcept
{
    const time_t seconds = now(CLOCK_REALTIME) / 1s;
    if (copy)
        *copy = seconds;
    return seconds;
}

// The uptime does not depend on the machine's: it begins at `uptime` of /sim/uname.
SIM_EXPORT int sysinfo(struct sysinfo* info) noexcept
{
    const int result = ::syscall(SYS_sysinfo, info);
    if (result == 0)
        info->uptime = sim::State("/sim/uname").number("uptime") +
                       (now(CLOCK_MONOTONIC) - sim::shared_clock().start.load()) / 1s;
    return result;
}
