#include "common/util/shell.h"

#include "common/util/files.h"
#include "common/util/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace {

constexpr std::array stop_signals{SIGTERM, SIGINT};

// How many StopEndsCommands there are.
int stop_ends_commands = 0;

// A process that ignores SIGCHLD is never told that its child has ended, so the wait also looks
// this often.
constexpr timespec reap_interval{.tv_sec = 0, .tv_nsec = 100'000'000};

bool caught(int signal)
{
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return (action.sa_flags & SA_SIGINFO)
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// The command runs in a process group of its own, so that a stop request ends the shell and
// whatever it started.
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

// Waits for the child, or for a stop request, whichever comes first. Returns the child's wait
// status, or -1 when it is not to be had; `stop` is then the signal that ended the wait, if any.
int wait_for(pid_t child, const sigset_t& wake, int& stop)
{
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        if (ended < 0 && errno != EINTR)
            return -1; // reaped by the system, as when SIGCHLD is ignored
        const int signal = ::sigtimedwait(&wake, nullptr, &reap_interval);
        if (signal == SIGTERM || signal == SIGINT) {
            stop = signal;
            ::kill(-child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
    }
}

} // namespace

int yvk_systemCmd(const std::string& command, int output)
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
    int stop = 0;
    const pid_t child =
        StopEndsCommands::stopped() ? -1 : spawn_shell(command, caller_mask, output);
    const int status = child < 0 ? -1 : wait_for(child, wake, stop);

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

int list_whole(const std::string& command, const std::string& file)
{
    files::Draft listing(file);
    const int status = list_into(listing, command);
    if (status == 0)
        listing.put_in_place();
    return status;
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
