#include "common/util/process.h"

#include "common/util/clock.h"
#include "common/util/files.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

volatile std::sig_atomic_t yvk_running = 0;

namespace {

void stop_server(int /*signal*/)
{
    yvk_running = 0;
}

} // namespace

void catch_stop_signals()
{
    yvk_running = 1;
    struct sigaction action {};
    action.sa_handler = stop_server; // without SA_RESTART: a blocked call is to return
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

StopSignalsBlocked::StopSignalsBlocked()
{
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTERM);
    ::sigaddset(&stop, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stop, &outer_);
}

StopSignalsBlocked::~StopSignalsBlocked()
{
    ::sigprocmask(SIG_SETMASK, &outer_, nullptr);
}

bool sleep_while_running(std::chrono::seconds duration)
{
    const StopSignalsBlocked blocked;
    const timespec timeout{.tv_sec = duration.count(), .tv_nsec = 0};
    if (yvk_running)
        ::ppoll(nullptr, 0, &timeout, blocked.outer_mask());
    return yvk_running;
}

bool wait_until(const std::function<bool()>& ready)
{
    while (!ready())
        if (!sleep_while_running(1s))
            return false;
    return true;
}

bool wait_until(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline)
{
    while (!ready()) {
        const auto left =
            std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0s || !sleep_while_running(std::min(left, std::chrono::seconds(1))))
            return false;
    }
    return true;
}

pid_t fork_session(const std::function<void()>& body)
{
    std::fflush(nullptr); // or the child would print what is buffered a second time
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::setsid();
    body();
    std::exit(0);
}

void set_process_name(const char* name)
{
    ::prctl(PR_SET_NAME, name);
}

bool other_process_named(std::string_view name)
{
    const std::string self = std::to_string(::getpid());
    for (const std::string& process : files::list("/proc")) {
        if (process == self ||
            !std::ranges::all_of(process, [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // "PID (NAME) STATE ...": the name may hold anything, a parenthesis too. One that has
        // ended and waits to be reaped lives no more.
        const std::string stat = files::read("/proc/" + process + "/stat").value_or("");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        const std::string_view state = std::string_view(stat).substr(close + 1);
        if (stat.compare(open + 1, close - open - 1, name) == 0 && !state.starts_with(" Z") &&
            !state.starts_with(" X"))
            return true;
    }
    return false;
}

void restrict_new_modes()
{
    ::umask(S_IWGRP | S_IWOTH);
}

void close_inherited_descriptors(int keep)
{
    constexpr int first = STDERR_FILENO + 1;
    if (keep > first)
        ::close_range(first, keep - 1, 0);
    ::closefrom(std::max(first, keep + 1));
}
