// The stand-in host, from inside: commands, processes, the clock, the hardware's files and the
// logs. A helper that cannot do its job fails the test. Those that look at what other processes
// have done first let them come to rest, so no test has to sleep.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace host {

// Commands and processes. A status is the exit status, or 128 plus the signal that ended the
// process.

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command line to its end.
Result run(const std::string& command);
// Starts a simple command and does not wait. Unless redirected, it writes to /var/log/console.
pid_t spawn(const std::string& command);

// The living processes of that name ("yvkd", "yvkd-dc", "woxd"), oldest first.
std::vector<pid_t> pids(std::string_view name);
// The one and only.
pid_t pid(std::string_view name);
// Lets time pass until the process has ended. Gives its status, or -1 when its parent took that.
int wait_exit(pid_t process);
int stop(pid_t process, int signal = SIGTERM);

// The product. Starting yvkd waits for its coldStart, and returns the names of the events of its
// start-up (see mp::take_events), which are thereby taken.

// woxd, then yvkd.
std::string start();
void start_woxd();
// After start_woxd() or mp::attach().
std::string start_yvkd();

// The clock. Real time passes as well, so leave some seconds around a limit that a test probes.

// Returns when every other process has done what it can do without time passing.
void settle();
void advance(std::chrono::nanoseconds duration);
// Lets time pass, a second at a time, until `condition` holds.
[[nodiscard]] bool eventually(const std::function<bool()>& condition,
                              std::chrono::seconds limit = 10min);

// While one exists, every wait is cut short, the test's own included.
class FastClock {
public:
    FastClock();
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;
    ~FastClock();

    // The host's time since it was made.
    std::chrono::seconds elapsed() const;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    pid_t stepper_;
};

// Files. A relative path is under /sim; the checkout is at /source.

std::string read(const std::string& path);
// Creates the folders that lead to it.
void write(const std::string& path, std::string_view content);
// Replaces the first `from` that follows the first `after`.
void edit(const std::string& path, std::string_view from, std::string_view to,
          std::string_view after = "");
// Removes a file, or a folder and all that is in it.
void remove(const std::string& path);

// Changes or adds a key in one of the hardware's "key value" files.
void set(const std::string& path, std::string_view key, std::string_view value);
void set(const std::string& path, std::string_view key, long long value);

// The file that a command line prints: listing("localcli hardware pci list").
std::string listing(std::string_view command);
// Makes a command line run a shell script instead.
void script(std::string_view command, std::string_view body);
// Makes a command line fail its next `times` runs, printing `printed` each time and ending with
// `status`; then it prints its listing again, which can be edited as before.
void fail_listing(std::string_view command, int times, std::string_view printed = "",
                  int status = 1);

// Logs.

// The listing commands, reboot and poweroff that ran since the last call.
std::vector<std::string> take_commands();
// All of it, in lines of the form "user.info yvkd[12]: text".
std::string syslog();
// The lines that were added to a file since the last call for that file.
std::vector<std::string> take_lines(const std::string& path);

} // namespace host
