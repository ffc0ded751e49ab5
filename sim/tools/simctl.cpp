// Does by hand, inside the stand-in host, what the tests do.
#include "sim/common/control.h"
#include "sim/common/processes.h"
#include "sim/common/state.h"
#include "sim/common/stepper.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

extern char** environ;

using namespace std::chrono_literals;

namespace {

constexpr const char* usage = R"(usage: simctl COMMAND
  start [woxd|yvkd]   start both, or one, and wait until they are at work
  start stations      start an snmptrapd at each of the host's trap destinations
  start reverse       start the stations, then "woxd -E"
  stop                end the product's processes with SIGTERM
  set FILE KEY VALUE  change the state of the hardware; FILE is relative to /sim
  settle              wait until every process is at rest
  advance SECONDS     let time pass
  speed N             make the clock run N times as fast, until killed
  run-on              cut every wait short, until killed
  mp COMMAND...       tell the management processor; "mp help" lists its commands)";

// Each command returns its complaint; empty when all is well.

// The host's time passes while the program starts, as it does once the program runs: a start
// that waits on the clock, as for a command that hangs, takes no real minutes.
std::string launch(const std::string& program)
{
    const std::string line = program + " </dev/null >>/var/log/console 2>&1";
    const char* const argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t child = -1;
    int status = -1;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) ==
        0) {
        const bool ended =
            sim::advance_until([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10min);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
    }
    if (status != 0)
        return program + " does not start:\n" + sim::read_file("/var/log/console").value_or("") +
               sim::read_file("/var/log/syslog").value_or("");
    sim::settle();
    return "";
}

long cold_starts()
{
    const auto events = sim::split(sim::read_file(sim::event_log).value_or(""), '\n');
    return std::ranges::count(events, "coldStart");
}

std::string start_yvkd()
{
    const long before = cold_starts();
    if (std::string complaint = launch("yvkd"); !complaint.empty())
        return complaint;
    if (!sim::advance_until([before] { return cold_starts() > before; }, 60s))
        return "no coldStart from yvkd:\n" + sim::read_file("/var/log/syslog").value_or("");
    return "";
}

std::string start(const std::string& program)
{
    if (program == "yvkd")
        return start_yvkd();
    const std::string complaint = launch("woxd");
    return complaint.empty() && program != "woxd" ? start_yvkd() : complaint;
}

std::string start_stations()
{
    for (const std::string address : {"127.0.0.2", "127.0.0.3"}) {
        std::string command =
            "snmptrapd -n -X -On -Ox -C -c /sim/stations/snmptrapd.conf -Lf /sim/stations/";
        command.append(address).append(" udp:").append(address).append(":162");
        if (std::string complaint = launch(command); !complaint.empty())
            return complaint;
    }
    return "";
}

std::string start_reverse()
{
    const std::string complaint = start_stations();
    return complaint.empty() ? launch("woxd -E") : complaint;
}

std::vector<sim::Process> product_processes()
{
    auto processes = sim::other_processes();
    std::erase_if(processes, [](const sim::Process& process) {
        constexpr std::string_view programs = "/build/bin/";
        const std::string link = "/proc/" + std::to_string(process.pid) + "/exe";
        std::string start(programs.size(), '\0');
        return ::readlink(link.c_str(), start.data(), start.size()) < 0 || start != programs;
    });
    return processes;
}

// A process has to end in good order for its leaks to be reported.
//
// Each is told once. The leak check at a sanitized process's exit stops its threads with a
// SIGSTOP and waits for that stop; a SIGCONT that came before the stop is taken would discard it,
// and the check would wait for ever. So only a process that is stopped, and not traced, is
// continued.
std::string stop()
{
    std::set<pid_t> told;
    const auto all_gone = [&told] {
        const auto processes = product_processes();
        for (const sim::Process& process : processes) {
            if (told.insert(process.pid).second)
                ::kill(process.pid, SIGTERM);
            if (process.state == 'T' && !sim::traced(process.pid))
                ::kill(process.pid, SIGCONT);
        }
        return processes.empty();
    };
    if (sim::advance_until(all_gone, 120s))
        return "";
    std::string complaint = "still there after SIGTERM:";
    for (const sim::Process& process : product_processes())
        complaint.append(" ").append(process.name);
    return complaint;
}

[[noreturn]] void keep_speed(double factor)
{
    constexpr sim::Duration tick = 50ms;
    for (;;) {
        sim::real_sleep(tick);
        sim::advance(std::chrono::duration_cast<sim::Duration>(tick * (factor - 1)));
    }
}

std::string tell_mp(const std::vector<std::string>& words)
{
    sim::settle();
    std::string complaint = sim::command_mp(words);
    sim::settle();
    return complaint;
}

std::string carry_out(const std::string& command, const std::vector<std::string>& arguments)
{
    const std::string first = arguments.empty() ? "" : arguments[0];
    const double number = std::atof(first.c_str());

    if (command == "start" && (first.empty() || first == "woxd" || first == "yvkd"))
        return start(first);
    if (command == "start" && first == "stations")
        return start_stations();
    if (command == "start" && first == "reverse")
        return start_reverse();
    if (command == "stop")
        return stop();
    if (command == "set" && arguments.size() == 3)
        return sim::State("/sim/" + first).set(arguments[1], arguments[2]) ? "" : "no such folder";
    if (command == "mp")
        return tell_mp(arguments);
    if (command == "speed" && number >= 1)
        keep_speed(number);
    if (command == "run-on")
        sim::run_on();

    if (command == "settle")
        sim::settle();
    else if (command == "advance" && number > 0)
        sim::advance(std::chrono::duration_cast<sim::Duration>(number * 1s));
    else
        return usage;
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    const std::string complaint = argc < 2 ? usage : carry_out(argv[1], {argv + 2, argv + argc});
    if (!complaint.empty())
        std::fprintf(stderr, "%s\n", complaint.c_str());
    return complaint.empty() ? 0 : 1;
}
