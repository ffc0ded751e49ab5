#include "sim/common/processes.h"

#include "sim/common/state.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

const char* field(const std::string& status, const char* label)
{
    const char* found = std::strstr(status.c_str(), label);
    return found ? found + std::strlen(label) : "";
}

// One that vanishes under our hands comes back in no known state, and so is not at rest.
Process look_at(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string status = read_file(folder + "/status").value_or("");
    const char* name = field(status, "Name:\t");
    return {
        .pid = pid,
        .name = {name, std::strcspn(name, "\n")},
        .state = *field(status, "\nState:\t"),
        .context_switches = std::atol(field(status, "\nvoluntary_ctxt_switches:")) +
                            std::atol(field(status, "\nnonvoluntary_ctxt_switches:")),
        .cpu_nanoseconds = std::atoll(read_file(folder + "/schedstat").value_or("").c_str()),
        .traced = std::atoi(field(status, "\nTracerPid:")) != 0,
    };
}

} // namespace

std::vector<Process> other_processes()
{
    std::vector<Process> processes;
    DIR* directory = ::opendir("/proc");
    while (const dirent* entry = ::readdir(directory))
        if (const pid_t pid = std::atoi(entry->d_name); pid > 0 && pid != ::getpid())
            processes.push_back(look_at(pid));
    ::closedir(directory);
    return processes;
}

} // namespace sim
