#include "woxd/forward.h"

#include "common/util/clock.h"
#include "common/util/process.h"
#include "common/util/socket.h"
#include "woxd/bmc.h"
#include "woxd/handshake.h"
#include "woxd/log.h"
#include "woxd/splitter.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// The relay's poll only sleeps this long; nothing is done when it ends without an event.
constexpr std::chrono::milliseconds wake_up_period = 10s;
constexpr short hang_up = POLLHUP | POLLERR | POLLNVAL;

// One connection and its channel. The steps return false when the relay is to end.
class Relay {
public:
    explicit Relay(Fd connection) : connection_(std::move(connection)) {}

    void run();

private:
    bool greet();
    bool serve(const pollfd& connection, const pollfd& channel);
    bool proxy_socket();
    bool proxy_bmc();
    bool pass_on(const Chunk& chunk);

    Fd connection_;
    Bmc bmc_{Role::forward};
    Splitter splitter_;
};

void Relay::run()
{
    if (!greet())
        return;
    woxlog(LOG_INFO, "BMC Proxy Connected.\n");

    for (;;) {
        std::array<pollfd, 2> entries{
            {{connection_.get(), POLLIN, 0}, {bmc_.fd().get(), POLLIN, 0}}};
        const int ready = ::poll(entries.data(), entries.size(), wake_up_period.count());
        if (ready >= 0) {
            if (!serve(entries[0], entries[1]))
                break;
            continue;
        }
        debuglog("woxd poll failed.  return status [%d] errno [0x%x]\n", ready, errno);
        if (errno == EINVAL)
            return debuglog("woxd poll failed with EINVAL. Exit woxd\n");
    }
    go_bye_fwd(bmc_);
}

bool Relay::greet()
{
    if (!bmc_.bmc_init()) {
        woxlog(LOG_INFO, "Failed bmc_init(). Exit woxd.\n");
        return false;
    }
    for (const std::uint16_t service : {relay_service, native_service}) {
        bmc_.set_service(service);
        if (do_hello_fwd(bmc_))
            return true;
    }
    debuglog("main forward mode:  no moX hello.\n");
    woxlog(LOG_INFO, " no Mox HELLO. Exit woxd.\n");
    return false;
}

bool Relay::serve(const pollfd& connection, const pollfd& channel)
{
    // The connection's hang-up is met as the end of its stream, behind whatever yvkd still wrote.
    if (connection.revents != 0 && !proxy_socket()) {
        debuglog(" proxy_socket Failed. Exit woxd.\n");
        return false;
    }
    if (channel.revents & hang_up) {
        debuglog(" poll got POLLHUP. Exit woxd.\n");
        return false;
    }
    if (channel.revents & POLLIN && !proxy_bmc()) {
        debuglog(" proxy_bmc Failed. Exit woxd.\n");
        return false;
    }
    return true;
}

bool Relay::proxy_socket()
{
    std::array<std::uint8_t, carrier_capacity> buffer;
    const ssize_t count = ::recv(connection_.get(), buffer.data(), buffer.size(), 0);
    if (count <= 0) {
        debuglog(count == 0 ? " poll got POLLHUP. Exit woxd.\n"
                            : " proxy_socket socket recv() error.  Return -1.\n");
        return false;
    }
    debuglog("proxy_socket: received %d bytes . . .\n", static_cast<int>(count));

    for (const Chunk& chunk : splitter_.feed(ByteView(buffer).first(count))) {
        if (!pass_on(chunk)) {
            debuglog(" proxy_socket bmc_send() error.  Return -1.\n");
            return false;
        }
        if (chunk.ends_session) {
            debuglog("proxy_socket: Received AgentX close from socket.  Return -1.\n");
            return false;
        }
    }
    return !splitter_.lost();
}

bool Relay::pass_on(const Chunk& chunk)
{
    if (chunk.kind == Chunk::Kind::agentx) {
        dump_agentx(chunk.data, "proxy_socket: after recv \n");
        return bmc_.bmc_send(chunk.data, chunk.first_type);
    }

    debuglog("proxy_socket: got EH Action Send from YVK (Mox5 Host Config Change Notification) \n");
    if (!bmc_.send_record(chunk.data))
        return false;
    debuglog("proxy_socket: after bmc_send for EH Action Send. \n");
    return true;
}

bool Relay::proxy_bmc()
{
    const std::optional<ByteView> data = bmc_.bmc_recv();
    if (!data || data->empty()) {
        debuglog("proxy_bmc bmc_recv() error: Received %d bytes from BMC.  Return Success.\n",
                 data ? 0 : -1);
        return true;
    }

    dump_agentx(*data, "proxy_bmc: after bmc_recv \n");
    debuglog("sending %d bytes\n", static_cast<int>(data->size()));
    if (unix_socket::send_all(connection_, *data))
        return true;
    debuglog(" proxy_bmc socket send() error.  Return -1.\n");
    // When yvkd has gone, its last notifications may still be waiting to be read.
    return errno == EPIPE && unix_socket::hung_up(connection_);
}

Fd listen_as_master()
{
    unix_socket::Listener listener = unix_socket::listen(agentx::master_socket);
    require(static_cast<bool>(listener.socket), [&] { std::perror(listener.failed_call); });
    return std::move(listener.socket);
}

} // namespace

void woxd_forward()
{
    debuglog(" main forward mode: wox proxy server\n");
    Fd listener = listen_as_master();
    std::signal(SIGCHLD, SIG_IGN); // the system reaps the relays

    for (;;) {
        debuglog("WOX main forward mode:  Waiting for a connection...\n");
        Fd connection = unix_socket::accept(listener);
        if (!connection)
            std::exit(EXIT_FAILURE);
        fork_session([&] {
            listener.reset();
            Relay(std::move(connection)).run();
            std::exit(EXIT_FAILURE);
        });
    }
}
