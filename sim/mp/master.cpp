/*
 * Runs snmpd as a child process and puts it under the control of the "master" command. The
 * variable `master` holds the child's pid, with 0 for none: start_master sets it, and control
 * consults it before it sends a signal. Starting counts as done when the daemon's coldStart has
 * arrived, not when the process exists.
 */
#include "sim/mp/master.h"

#include "sim/common/state.h"
#include "sim/mp/command.h"
#include "sim/mp/events.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace sim {
namespace {

pid_t master = 0;

// SIGKILL ends even a frozen daemon. The wait reaps it, so that it is gone before a later start.
void kill_master()
{
    ::kill(master, SIGKILL);
    ::waitpid(master, nullptr, 0);
    master = 0;
}

std::string control(const Words& arguments)
{
    const std::string& action = arguments[0];
    if (action == "start")
        return master == 0 && start_master() ? "" : "snmpd does not start, or runs already";
    if (master == 0)
        return "snmpd is not running";

    if (action == "kill")
        kill_master();
    else if (action == "freeze")
        ::kill(master, SIGSTOP);
    else if (action == "thaw")
        ::kill(master, SIGCONT);
    else
        return "no such action";
    return "";
}

const Command command("master ACTION", "kill, start, freeze or thaw snmpd", control);

} // namespace

bool start_master()
{
    // With only these modules it serves no MIB-II of its own.
    const std::string modules =
        "-I vacm_conf,snmpNotifyTable,snmpTargetAddrEntry,snmpTargetParamsEntry";
    const int log = ::open("/sim/mp/snmpd.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    master = spawn_snmp_daemon("snmpd", modules, log);
    ::close(log);
    return await_master_cold_start();
}

pid_t spawn_snmp_daemon(const std::string& program, const std::string& options, int output)
{
    // Splitting makes one argument of each word, so an option cannot contain a space.
    Words words =
        split("/usr/sbin/" + program + " -f -Lo -C -c /sim/mp/" + program + ".conf " + options);
    // These pointers lead into `words`, which must stay unchanged until execv. The closing null
    // ends the list for it.
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
}

} // namespace sim
