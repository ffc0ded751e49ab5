/*
 * Runs commands, moves the clock and rewrites files for a test inside the simulated host. Programs
 * go through one shell launcher; run() collects the status itself, while a process from spawn() is
 * collected by wait_exit() or stop(). Helpers that look at other processes or at logs settle the
 * host first, so that the answer does not depend on how far the others have got. take_lines()
 * remembers for each file how much it has handed out, and the mp and reverse helpers draw on those
 * same positions.
 */
#include "support/host.h"

#include "common/util/fd.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "sim/common/processes.h"
#include "sim/common/state.h"
#include "sim/common/stepper.h"
#include "support/mp.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <map>

namespace host {
namespace {

std::string full(const std::string& path)
{
    return path.starts_with('/') ? path : "/sim/" + path;
}

// Does not wait, so the caller has to reap the child. The descriptors may be close-on-exec, since
// the copies that dup2 makes in the child are not.
pid_t spawn_shell(const std::string& command, const Fd& out, const Fd& err)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err.get(), STDERR_FILENO);

    const std::array<const char*, 4> arguments{"sh", "-c", command.c_str(), nullptr};
    pid_t child = -1;
    EXPECT_EQ(::posix_spawn(&child, "/bin/sh", &actions, nullptr,
                            const_cast<char**>(arguments.data()), environ),
              0);
    ::posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Blocks until the process ends. One killed by SIGKILL gives 128 + 9 = 137; one that is not our
// child, or whose status was already taken, gives -1.
int reap(pid_t process)
{
    int status = 0;
    if (::waitpid(process, &status, 0) != process)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Opening the file anew through /proc starts at offset 0, whereas the descriptor itself shares its
// offset with the command and stands behind what that wrote.
std::string content_of(const Fd& file)
{
    return read("/proc/self/fd/" + std::to_string(file.get()));
}

// A child that has ended stays in the process table until it is reaped, so being listed is not
// enough.
bool is_alive(pid_t process)
{
    return std::ranges::any_of(sim::other_processes(), [process](const sim::Process& other) {
        return other.pid == process && !other.ended();
    });
}

void start_program(const std::string& name)
{
    const Result result = run("simctl start " + name);
    EXPECT_EQ(result.status, 0) << result.err;
}

} // namespace

Result run(const std::string& command)
{
    // Files, since a daemon that the command leaves behind would keep a pipe open.
    const Fd out(::memfd_create("out", MFD_CLOEXEC));
    const Fd err(::memfd_create("err", MFD_CLOEXEC));
    // Only the shell is waited for; what a daemon left behind writes after this is not in the
    // result.
    const int status = reap(spawn_shell(command, out, err));
    return {status, content_of(out), content_of(err)};
}

pid_t spawn(const std::string& command)
{
    const Fd console = Fd::open("/var/log/console", O_WRONLY | O_CREAT | O_APPEND);
    // With exec the command takes the shell's place, so the pid returned is its own and signals
    // reach it. This is why it must be a simple command.
    return spawn_shell("exec " + command, console, console);
}

std::vector<pid_t> pids(std::string_view name)
{
    settle();
    std::vector<pid_t> found;
    for (const sim::Process& process : sim::other_processes())
        if (process.name == name && !process.ended())
            found.push_back(process.pid);
    return found;
}

pid_t pid(std::string_view name)
{
    const std::vector<pid_t> found = pids(name);
    EXPECT_EQ(found.size(), 1u) << "processes named " << name;
    return found.empty() ? INT_MAX : found[0]; // kill() would take 0 or -1 for everybody
}

int wait_exit(pid_t process)
{
    // Time has to pass first: reap() would block without moving the clock, and a process that
    // sleeps on that clock might never end.
    if (eventually([process] { return !is_alive(process); }))
        return reap(process);
    ADD_FAILURE() << "process " << process << " does not end";
    return -1;
}

int stop(pid_t process, int signal)
{
    // The process gets to finish what it is doing, such as installing its signal handlers, before
    // the signal comes. One that has ended but is not reaped still accepts the signal, and gives
    // the status it ended with.
    settle();
    EXPECT_EQ(::kill(process, signal), 0) << "no process " << process;
    return wait_exit(process);
}

std::string start()
{
    start_woxd();
    return start_yvkd();
}

void start_woxd()
{
    start_program("woxd");
}

std::string start_yvkd()
{
    start_program("yvkd");
    // Takes everything since the last take, so events that the test caused earlier and left
    // untaken are in the list too.
    return mp::take_events().names();
}

void settle()
{
    sim::settle();
}

void advance(std::chrono::nanoseconds duration)
{
    sim::advance(duration);
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    return sim::advance_until(condition, limit);
}

// The clock is moved by a process of its own, so it goes on while the test itself is blocked in a
// wait.
FastClock::FastClock() : stepper_(spawn("simctl run-on")) {}

FastClock::~FastClock()
{
    ::kill(stepper_, SIGKILL);
    reap(stepper_);
}

std::chrono::seconds FastClock::elapsed() const
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
}

std::string read(const std::string& path)
{
    const auto content = files::read(full(path));
    EXPECT_TRUE(content) << "cannot read " << full(path);
    return content.value_or("");
}

void write(const std::string& path, std::string_view content)
{
    std::filesystem::create_directories(std::filesystem::path(full(path)).parent_path());
    EXPECT_TRUE(sim::replace_file(full(path), content)) << "cannot write " << full(path);
}

void edit(const std::string& path, std::string_view from, std::string_view to,
          std::string_view after)
{
    std::string content = read(path);
    // An empty `after` is found at 0, so the whole file is searched. In "a up\nlink up", `after`
    // "link" is found at 5, and `from` "up" then at 10 instead of 2. A missing `after` gives npos,
    // from where nothing is found, and the file stays as it was.
    const std::size_t position = content.find(from, content.find(after));
    ASSERT_NE(position, content.npos) << path << " has no '" << from << "' after '" << after << "'";
    write(path, content.replace(position, from.size(), to));
}

void remove(const std::string& path)
{
    EXPECT_GT(std::filesystem::remove_all(full(path)), 0u) << "there is no " << full(path);
}

void set(const std::string& path, std::string_view key, std::string_view value)
{
    ASSERT_TRUE(files::exists(full(path))) << "there is no " << full(path);
    EXPECT_TRUE(sim::State(full(path)).set(key, value));
}

void set(const std::string& path, std::string_view key, long long value)
{
    set(path, key, std::to_string(value));
}

std::string listing(std::string_view command)
{
    std::string name;
    // Each word loses its folders: "/sbin/localcli storage /some/where/list" becomes
    // localcli_storage_list. For a word without a slash, npos + 1 wraps to 0 and keeps it whole.
    for (const std::string_view word : text::words(command))
        name.append(name.empty() ? "" : "_").append(word.substr(word.rfind('/') + 1));
    return "/sim/listings/" + name;
}

void script(std::string_view command, std::string_view body)
{
    write(listing(command), "#!/bin/sh\n" + std::string(body) + "\n");
    ::chmod(listing(command).c_str(), 0755);
}

void fail_listing(std::string_view command, int times, std::string_view printed, int status)
{
    const std::string file = listing(command);
    // Has to come before script(), which overwrites the listing. With `times` 2, the first run
    // leaves 1 in the counter, and the second leaves 0 and moves this copy back. The test is for 0
    // or less, so even `times` 0 fails one run. Until the copy is back, an edit of the listing
    // would change the script instead.
    write(file + ".kept", read(file));
    write(file + ".printed", printed);
    write(file + ".failures", std::to_string(times));
    // The last failure puts the listing back in place of the script.
    script(command, "left=$(($(cat " + file + ".failures) - 1)); echo $left >" + file +
                        ".failures; cat " + file + ".printed; if [ $left -le 0 ]; then rm -f " +
                        file + " " + file + ".printed " + file + ".failures; mv " + file +
                        ".kept " + file + "; fi; exit " + std::to_string(status));
}

std::vector<std::string> take_commands()
{
    return take_lines("commands.log");
}

std::string syslog()
{
    settle();
    return read("/var/log/syslog");
}

std::vector<std::string> take_lines(const std::string& path)
{
    // Keyed by full path, so "commands.log" and "/sim/commands.log" share one position. It lasts
    // as long as the test program, across its tests.
    static std::map<std::string, std::size_t> taken;
    settle();
    // A log that nobody has written yet counts as empty and does not fail the test, unlike in
    // read().
    const std::string content = files::read(full(path)).value_or("");
    // If 120 bytes were taken before and the file now has 180, this gives the last 60 and stores
    // 180. A file not seen before starts at 0.
    return sim::split(text::from(content, std::exchange(taken[full(path)], content.size())), '\n');
}

} // namespace host
