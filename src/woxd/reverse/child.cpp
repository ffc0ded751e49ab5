#include "woxd/reverse/child.h"

#include "common/channel/agentx.h"
#include "common/util/clock.h"
#include "common/util/process.h"
#include "common/util/socket.h"
#include "woxd/log.h"
#include "woxd/packets.h"
#include "woxd/reverse/trap_sender.h"
#include "woxd/reverse/waits.h"
#include "woxd/stop_request.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace {

constexpr std::chrono::seconds pause_after_hang_up = 30s;

// Alone the child would keep the instance's lock, and with it every start away, while nobody takes
// the management processor's notifications. So it ends with its parent.
pid_t parent = 0;

bool ending()
{
    return stop_requested() || ::getppid() != parent;
}

enum class Outcome { go_on, failure, hang_up };

const char* complaint_about(std::string_view failed_call)
{
    if (failed_call == "socket")
        return "reverse_mode open socket failed.\n";
    if (failed_call == "bind")
        return "reverse_mode socket bind failed.\n";
    return "reverse_mode socket listen failed.\n";
}

Fd listen_for_yvkd()
{
    unix_socket::Listener listener = unix_socket::listen(agentx::reverse_socket);
    require(static_cast<bool>(listener.socket),
            [&] { debuglog("%s", complaint_about(listener.failed_call)); });
    return std::move(listener.socket);
}

void make_wox_rev_file()
{
    if (wox_rev_running())
        return;
    if (files::touch(agentx::wox_rev_file))
        debuglog("Successful creating [%s].\n", agentx::wox_rev_file);
    else
        debuglog("Failed to create [%s].\n", agentx::wox_rev_file);
}

// No connection when told to stop first. The marker stays while the child waits: a stop that
// was taken back after woxd -D had deleted it leaves the child waiting here.
Fd await_yvkd(const Fd& listener)
{
    debuglog(" reverse mode:  Waiting for a connection with forward mode YVK...\n");
    while (!await_input(listener)) {
        if (ending())
            return {};
        make_wox_rev_file();
    }
    Fd connection = unix_socket::accept(listener);
    require(static_cast<bool>(connection),
            [] { debuglog("reverse_mode socket accept failed.\n"); });
    return connection;
}

// A hang-up is met as the end of the stream, behind whatever yvkd still wrote.
Outcome proxy_yvkd_trap(const Fd& connection, TrapSender& sender)
{
    debuglog(" proxy_yvkd_trap\n");
    std::array<std::uint8_t, carrier_capacity> buffer;
    const auto count = static_cast<int>(::recv(connection.get(), buffer.data(), buffer.size(), 0));
    if (count == 0)
        return Outcome::hang_up;
    if (count < 0) {
        debuglog(" proxy_yvkd_trap socket recv() error.  Return -1.\n");
        return Outcome::failure;
    }

    const ByteView received = ByteView(buffer).first(count);
    debuglog("proxy_yvkd_trap: received %d bytes . . .\n", count);
    dump_agentx(received, "BMC_RECV AgentX packet\n");
    sender.feed(received); // only the management processor can announce its reset
    return Outcome::go_on;
}

void serve(const Fd& connection, TrapSender& sender)
{
    woxlog(LOG_INFO, "WOXD Reverse Proxy Connected.\n");
    while (!ending()) {
        const Outcome outcome =
            await_input(connection) ? proxy_yvkd_trap(connection, sender) : Outcome::go_on;
        if (outcome == Outcome::failure)
            debuglog("reverse mode: proxy_yvkd_trap exit\n");
        if (outcome == Outcome::hang_up) {
            debuglog("reverse mode: HUP exit index = %d fd = %d\n", 0, connection.get());
            debuglog("reverse mode: socket exit\n");
            break;
        }
    }
    sender.flush();
}

void run_child(const HostAgent& agent)
{
    TrapSender sender(agent);
    const Fd listener = listen_for_yvkd();
    while (!ending()) {
        debuglog(" main WOXD reverse_mode loop\n");
        make_wox_rev_file();
        if (const Fd connection = await_yvkd(listener))
            serve(connection, sender);
        files::remove(agentx::wox_rev_file);
        for (auto left = pause_after_hang_up; left > 0s && !ending(); left -= 1s)
            sleep_unless_stopped(1s);
    }
}

} // namespace

pid_t wox_rev_proxy_yvk(const HostAgent& agent, const Fd& instance)
{
    parent = ::getpid();
    return fork_session([&] {
        // A child that replaces one that died is forked while the parent holds its channel.
        close_inherited_descriptors(instance.get());
        run_child(agent);
    });
}
