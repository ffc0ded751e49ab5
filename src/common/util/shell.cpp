#include "common/util/shell.h"

#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/text.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace {

constexpr std::array stop_signals{SIGTERM, SIGINT};

// How many StopEndsCommands there are.
int stop_ends_commands = 0;

// A process that ignores SIGCHLD is never told that its child has ended, so the wait also looks
// this often.
constexpr std::chrono::milliseconds reap_interval{100};

// How many commands were ended at the limit.
std::size_t cut_short = 0;

bool caught(int signal)
{
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO)
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// The command runs in a process group of its own, so that a stop request ends the shell and
// whatever it started. With `output`, its standard output is the pipe's end.
pid_t spawn_shell(const std::string& command, const sigset_t& caller_mask, int output)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &caller_mask);

    std::string shell = "/bin/sh";
    std::string option = "-c";
    std::string line = command;
    std::array<char*, 4> argv{shell.data(), option.data(), line.data(), nullptr};
    pid_t child = -1;
    const int error =
        ::posix_spawn(&child, shell.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// What the command prints, on its way to the caller's descriptor.
struct Output {
    Fd pipe;
    int to = -1;
    // False once a write failed, as on a full file system: the listing is not whole.
    bool written = true;

    // Takes what is there; returns false at the end of the output.
    bool drain()
    {
        std::array<char, 16384> block{};
        for (;;) {
            const ssize_t count = ::read(pipe.get(), block.data(), block.size());
            if (count > 0) {
                written = written && write_all(to, block.data(), static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno == EAGAIN)
                return true;
            pipe.reset();
            return false;
        }
    }
};

void end_group(pid_t child)
{
    ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child and the end of its output, for a stop request, or for the limit, whichever
// comes first. Returns the child's wait status, or -1 when it is not to be had or its output could
// not be written whole; `stop` is then the signal that ended the wait, if any. The waits are on
// the monotonic clock and wake on the signals, the output and the limit alike.
int wait_for(pid_t child, Output& output, const sigset_t& wake, std::chrono::seconds length,
             int& stop)
{
    const auto limit = std::chrono::steady_clock::now() + length;
    const Fd signals(::signalfd(-1, &wake, SFD_NONBLOCK | SFD_CLOEXEC));
    bool open = static_cast<bool>(output.pipe);
    bool ended = false;
    int status = -1;
    for (;;) {
        if (open)
            open = output.drain();
        if (!ended) {
            const pid_t reaped = ::waitpid(child, &status, WNOHANG);
            if (reaped == child)
                ended = true;
            else if (reaped < 0 && errno != EINTR) {
                ended = true; // reaped by the system, as when SIGCHLD is ignored
                status = -1;
            }
        }
        if (ended && !open)
            return output.written ? status : -1;

        signalfd_siginfo taken{};
        while (signals && ::read(signals.get(), &taken, sizeof taken) == sizeof taken)
            if (taken.ssi_signo == SIGTERM || taken.ssi_signo == SIGINT)
                stop = static_cast<int>(taken.ssi_signo);
        const auto left = limit - std::chrono::steady_clock::now();
        if (stop != 0 || left <= 0s) {
            if (!ended)
                end_group(child);
            else
                ::kill(-child, SIGKILL); // what it left behind holds the output open
            if (stop == 0)
                ++cut_short;
            return -1;
        }

        // Without output to wake the wait, the child's end is looked for as often as SIGCHLD may
        // not come.
        const auto wait =
            open ? left : std::min<std::chrono::steady_clock::duration>(left, reap_interval);
        std::vector<pollfd> watched;
        if (signals)
            watched.push_back({.fd = signals.get(), .events = POLLIN, .revents = 0});
        if (open)
            watched.push_back({.fd = output.pipe.get(), .events = POLLIN, .revents = 0});
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        const timespec time{.tv_sec = seconds.count(),
                            .tv_nsec = std::chrono::nanoseconds(wait - seconds).count()};
        ::ppoll(watched.data(), watched.size(), &time, nullptr);
    }
}

} // namespace

int yvk_systemCmd(const std::string& command, int output, std::chrono::seconds limit)
{
    // The signals are held back from the moment the child exists, so none can slip in between
    // looking at the child and waiting; those that wake the wait are taken here.
    sigset_t wake;
    ::sigemptyset(&wake);
    ::sigaddset(&wake, SIGCHLD);
    for (const int signal : stop_signals)
        if (caught(signal))
            ::sigaddset(&wake, signal);
    sigset_t caller_mask;
    ::sigprocmask(SIG_BLOCK, &wake, &caller_mask);

    // Looked at only now: a request that comes later is held back, and ends the command at once.
    // The output comes through a pipe, so that a write that fails is seen.
    int stop = 0;
    Output piped{.pipe = Fd(), .to = output};
    std::array<int, 2> ends{-1, -1};
    if (output >= 0 && ::pipe2(ends.data(), O_CLOEXEC) == 0) {
        piped.pipe.reset(ends[0]);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    Fd write_end(ends[1]);
    const pid_t child = StopEndsCommands::stopped() || (output >= 0 && !write_end)
                            ? -1
                            : spawn_shell(command, caller_mask, write_end.get());
    write_end.reset(); // the child has its own, and the output ends when it is closed
    const int status = child < 0 ? -1 : wait_for(child, piped, wake, limit, stop);

    // The request that ended the wait goes to the caller's handler as soon as the mask is back.
    if (stop != 0)
        ::raise(stop);
    ::sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
    return status;
}

int list_into(files::Draft& listing, const std::string& command)
{
    return listing ? yvk_systemCmd(command + " 2>/dev/null", listing.fd()) : -1;
}

std::size_t commands_cut_short()
{
    return cut_short;
}

StopEndsCommands::StopEndsCommands()
{
    ++stop_ends_commands;
}

StopEndsCommands::~StopEndsCommands()
{
    --stop_ends_commands;
}

bool StopEndsCommands::stopped()
{
    return stop_ends_commands > 0 && !yvk_running;
}

int list_whole(const std::string& command, const std::string& file, std::string_view heading)
{
    files::Draft listing(file);
    const int status = list_into(listing, command);
    if (status != 0)
        return status;
    if (!heading.empty()) {
        const std::optional<std::string> printed = listing.content();
        if (!printed || !text::contains(text::Lines(*printed).line(), heading))
            return -1;
    }
    return listing.put_in_place() ? 0 : -1;
}

int write_listing(const std::string& command, const std::string& file)
{
    files::Draft listing(file);
    const int status = list_into(listing, command);
    listing.put_in_place();
    return status;
}

std::string shell_quote(std::string_view word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else if (c != '\0') // it would end the command line inside the quotes
            quoted += c;
    }
    return quoted + "'";
}
