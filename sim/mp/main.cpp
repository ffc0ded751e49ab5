// The stand-in management processor. It returns once it is ready, and goes on in the background.
#include "sim/common/control.h"
#include "sim/common/state.h"
#include "sim/mp/channel.h"
#include "sim/mp/command.h"
#include "sim/mp/events.h"
#include "sim/mp/master.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>

namespace sim {
namespace {

struct Offer {
    std::string help;
    Command::Function* function;
};

// By synopsis.
std::map<std::string, Offer>& offers()
{
    // Made on first use, because the Command objects of other files register themselves before
    // main runs, in an order that the language leaves open. A plain global map might not exist yet
    // at that moment.
    static std::map<std::string, Offer> all;
    return all;
}

// Picks the offer by its first word and its number of words, so "master kill" fits "master
// ACTION". A function may thus index its arguments by its synopsis without checking them. Anything
// else gets the usage.
std::string carry_out(const Words& words)
{
    constexpr std::size_t help_column = 26;
    std::string usage = "usage: simctl mp COMMAND";
    for (const auto& [synopsis, offer] : offers()) {
        const Words form = split(synopsis);
        if (form.size() == words.size() && form[0] == words[0])
            return offer.function({words.begin() + 1, words.end()});

        std::string line = "\n  " + synopsis;
        // A synopsis too long for the column still gets one space before its help.
        line.resize(std::max(help_column, line.size() + 1), ' ');
        usage += line + offer.help;
    }
    return usage;
}

void accept_commands(const std::shared_ptr<Connection>& client)
{
    // Words arrive separated by NULs, so an argument may hold spaces.
    client->on_data = [client](const std::string& request) {
        client->send(carry_out(split(request, '\0')) + '\n');
    };
}

} // namespace

Command::Command(const char* synopsis, const char* help, Function* function)
{
    offers()[synopsis] = {help, function};
}

} // namespace sim

int main()
{
    std::array<int, 2> ready;
    char sign = 0;
    if (::pipe2(ready.data(), O_CLOEXEC) != 0)
        return 1;
    if (::fork() != 0) {
        ::close(ready[1]);
        // Succeeds once the child has written its byte. If the child exits before that, the read
        // meets the end of the pipe and returns 0, which makes the exit status 1.
        return ::read(ready[0], &sign, 1) == 1 ? 0 : 1;
    }
    ::setsid();

    sim::Connection::listen(sim::control_socket, SOCK_SEQPACKET, sim::accept_commands);
    sim::serve_channels();
    // The receiver goes first: start_master waits for a coldStart trap.
    if (!sim::start_trap_receiver() || !sim::start_master()) {
        std::fputs("sim-mp: snmptrapd or snmpd does not start\n", stderr);
        return 1;
    }
    if (::write(ready[1], &sign, 1) != 1)
        return 1;
    sim::Connection::serve_all();
}
