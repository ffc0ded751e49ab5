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
        : stat("/proc/" + std::to_string(pid) + "/stat"),
          schedstat("/proc/" + std::to_string(pid) + "/schedstat")
    {
    }
    ProcFile stat;
    ProcFile schedstat;
};

// One that vanishes under our hands comes back in no known state, and so is not at rest.
Process look_at(pid_t pid, ProcFiles& files)
{
    Process process{.pid = pid, .name = {}, .state = '\0'};
    // "PID (NAME) STATE ...", where the name may hold anything, brackets and spaces too.
    const std::string stat = files.stat.read().value_or("");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= stat.size())
        return process;
    process.name = stat.substr(open + 1, close - open - 1);
    process.state = stat[close + 2];
    // "PROCESSOR_TIME WAITING_TIME RUNS"
    const std::string schedstat = files.schedstat.read().value_or("");
    char* rest = nullptr;
    process.cpu_nanoseconds = std::strtoll(schedstat.c_str(), &rest, 10);
    std::strtoll(rest, &rest, 10);
    process.runs = std::strtoll(rest, nullptr, 10);
    return process;
}

} // namespace

std::vector<Process> other_processes()
{
    static pid_t owner = 0;
    static DIR* directory = nullptr;
    static std::map<pid_t, ProcFiles> open_files;
    const pid_t self = ::getpid();
    // A child that a fork made shares the listing's place with its parent; its own starts afresh.
    // (The files are read at a given place, which nobody shares.)
    if (self != owner) {
        if (directory != nullptr)
            ::closedir(directory);
        directory = ::opendir("/proc");
        owner = self;
    }
    std::vector<Process> processes;
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && pid != self)
            processes.push_back(look_at(pid, open_files.try_emplace(pid, pid).first->second));
    }
    // Those that have gone are listed no more; the numbers come in order.
    std::erase_if(open_files, [&processes](const auto& files) {
        return !std::ranges::binary_search(processes, files.first, {}, &Process::pid);
    });
    return processes;
}

bool traced(pid_t pid)
{
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status").value_or("");
    const char* tracer = std::strstr(status.c_str(), "\nTracerPid:");
    return tracer != nullptr && std::atoi(tracer + std::strlen("\nTracerPid:")) != 0;
}

} // namespace sim
