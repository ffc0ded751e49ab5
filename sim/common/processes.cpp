#include "sim/common/processes.h"

#include "sim/common/state.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace sim {
namespace {

// A file of /proc, kept open from one scan to the next: reading an open file again costs a fraction
// of finding it afresh, and the stepper scans thousands of times a host hour. The descriptor of a
// file of /proc/PID belongs to the process that it was opened for; once that has ended it fails,
// even when a new process has been given the number, and is opened again.
class ProcFile {
public:
    explicit ProcFile(std::string path) : path_(std::move(path)) {}
    ProcFile(const ProcFile&) = delete;
    ProcFile& operator=(const ProcFile&) = delete;
    ~ProcFile() { close(); }

    // Its content now; nothing when the process has gone.
    std::optional<std::string> read()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (file_ < 0)
                file_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (file_ < 0)
                return std::nullopt;
            std::array<char, 1024> buffer{};
            if (const ssize_t length = ::pread(file_, buffer.data(), buffer.size(), 0); length > 0)
                return std::string(buffer.data(), static_cast<std::size_t>(length));
            close();
        }
        return std::nullopt;
    }

private:
    void close()
    {
        if (file_ >= 0)
            ::close(file_);
        file_ = -1;
    }

    std::string path_;
    int file_ = -1;
};

struct ProcFiles {
    explicit ProcFiles(pid_t pid)
        : stat(path(pid, "stat")), schedstat(path(pid, "schedstat")), wchan(path(pid, "wchan"))
    {
    }
    static std::string path(pid_t pid, const char* file)
    {
        return "/proc/" + std::to_string(pid) + "/" + file;
    }
    ProcFile stat;
    ProcFile schedstat;
    ProcFile wchan;
};

std::map<pid_t, ProcFiles>& open_files()
{
    static std::map<pid_t, ProcFiles> files;
    return files;
}

ProcFiles& files_of(pid_t pid)
{
    return open_files().try_emplace(pid, pid).first->second;
}

// All but the caller, in the order of their numbers.
std::vector<pid_t> listed_pids()
{
    static pid_t owner = 0;
    static DIR* directory = nullptr;
    const pid_t self = ::getpid();
    // A child that a fork made shares the listing's place with its parent; its own starts afresh.
    // (The files are read at a given place, which nobody shares.)
    if (self != owner) {
        if (directory != nullptr)
            ::closedir(directory);
        directory = ::opendir("/proc");
        owner = self;
    }
    std::vector<pid_t> pids;
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory))
        if (const pid_t pid = std::atoi(entry->d_name); pid > 0 && pid != self)
            pids.push_back(pid);
    std::erase_if(open_files(), [&pids](const auto& files) {
        return !std::ranges::binary_search(pids, files.first);
    });
    return pids;
}

// The processor time that a process has had and the times that it was given a processor; both
// stand still only while it does not run.
struct Runs {
    long long cpu_nanoseconds = 0;
    long long count = 0;

    bool operator==(const Runs&) const = default;
};

// "PROCESSOR_TIME WAITING_TIME RUNS"; nothing once the process has gone.
std::optional<Runs> read_runs(ProcFile& schedstat)
{
    const std::optional<std::string> line = schedstat.read();
    if (!line)
        return std::nullopt;
    Runs runs;
    char* rest = nullptr;
    runs.cpu_nanoseconds = std::strtoll(line->c_str(), &rest, 10);
    std::strtoll(rest, &rest, 10);
    runs.count = std::strtoll(rest, nullptr, 10);
    return runs;
}

// One that vanishes under our hands comes back in no known state, and so is not at rest. Its runs
// are read first: if they are the same at the next look, it has not run since, and so it has been
// in this state all along unless it was woken.
Process look_at(pid_t pid)
{
    ProcFiles& files = files_of(pid);
    const Runs runs = read_runs(files.schedstat).value_or(Runs{});
    Process process{.pid = pid,
                    .name = {},
                    .state = '\0',
                    .runs = runs.count,
                    .cpu_nanoseconds = runs.cpu_nanoseconds};
    // "PID (NAME) STATE ...", where the name may hold anything, brackets and spaces too.
    const std::string stat = files.stat.read().value_or("");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= stat.size())
        return process;
    process.name = stat.substr(open + 1, close - open - 1);
    process.state = stat[close + 2];
    return process;
}

// Off the run queue at this read, and not run since it was looked at, a process has been at rest
// all along. The wait channel is read before the runs, or it could be woken between the two reads
// and not show it.
bool unmoved(const Process& process)
{
    ProcFiles& files = files_of(process.pid);
    if (!process.ended() && files.wchan.read().value_or("0") == "0")
        return false;
    return read_runs(files.schedstat) == Runs{process.cpu_nanoseconds, process.runs};
}

} // namespace

std::vector<Process> other_processes()
{
    std::vector<Process> processes;
    for (const pid_t pid : listed_pids())
        processes.push_back(look_at(pid));
    return processes;
}

void RestWatch::look_at_movers()
{
    for (const pid_t pid : movers_) {
        const auto process = std::ranges::lower_bound(processes_, pid, {}, &Process::pid);
        if (process != processes_.end() && process->pid == pid &&
            !(process->at_rest() && unmoved(*process)))
            *process = look_at(pid);
    }
}

bool RestWatch::look()
{
    std::vector<Process> now;
    movers_.clear();
    auto last = processes_.cbegin();
    for (const pid_t pid : listed_pids()) {
        for (; last != processes_.cend() && last->pid < pid; ++last)
            movers_.push_back(last->pid); // gone, which its parent's move shows too
        const bool known = last != processes_.cend() && last->pid == pid;
        if (known && last->at_rest() && unmoved(*last)) {
            now.push_back(*last);
        } else {
            movers_.push_back(pid);
            now.push_back(look_at(pid));
        }
        if (known)
            ++last;
    }
    const bool still = movers_.empty() && last == processes_.cend();
    processes_ = std::move(now);
    return still;
}

bool traced(pid_t pid)
{
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status").value_or("");
    const char* tracer = std::strstr(status.c_str(), "\nTracerPid:");
    return tracer != nullptr && std::atoi(tracer + std::strlen("\nTracerPid:")) != 0;
}

} // namespace sim
