/*
 * Serves sockets and pipes from one poll loop, calling each connection's functions when input
 * arrives or it ends. adopt enters a descriptor in a shared list, and connect and listen both go
 * through it. send queues data and writes what it can at once; the loop writes the rest when there
 * is room. close calls on_close immediately, but the entry leaves the list only at the end of a
 * round. A connection that does not listen needs its on_data before input is read.
 */
#include "sim/mp/connection.h"

#include "sim/common/control.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sim {
namespace {

constexpr int socket_flags = SOCK_NONBLOCK | SOCK_CLOEXEC;

std::vector<std::shared_ptr<Connection>> connections;

} // namespace

std::shared_ptr<Connection> Connection::adopt(int fd)
{
    return connections.emplace_back(std::make_shared<Connection>(fd));
}

std::shared_ptr<Connection> Connection::connect(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | socket_flags, 0);
    if (SocketAddress(path).connect(fd))
        return adopt(fd);
    ::close(fd);
    return nullptr;
}

void Connection::listen(const char* path, int type,
                        std::function<void(const std::shared_ptr<Connection>&)> on_accept)
{
    // The path is unlinked before bind, which would fail on a socket file left by an earlier run.
    const int fd = ::socket(AF_UNIX, type | socket_flags, 0);
    ::unlink(path);
    if (!SocketAddress(path).bind(fd) || ::listen(fd, SOMAXCONN) != 0) {
        std::perror(path);
        std::exit(1);
    }
    adopt(fd)->on_accept_ = std::move(on_accept);
}

void Connection::serve_all()
{
    for (;;) {
        std::vector<pollfd> entries;
        for (const auto& connection : connections) {
            // Room to write is asked for only with data queued; otherwise poll would return at
            // once, over and over.
            const short events = connection->outgoing_.empty() ? POLLIN : POLLIN | POLLOUT;
            entries.push_back({.fd = connection->fd_, .events = events, .revents = 0});
        }
        ::poll(entries.data(), entries.size(), -1);

        // By index, since a function may adopt connections and so move the vector's storage. New
        // ones stand behind the polled entries and wait for the next round.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Connection& connection = *connections[i];
            if (entries[i].revents & POLLOUT)
                connection.flush();
            // Hang-ups and errors count as input, so that the read finds the end. An earlier
            // function in this round may have closed the connection.
            if (entries[i].revents & ~POLLOUT && connection.is_open())
                connection.receive();
        }

        // The functions may hold their own connection alive.
        for (const auto& connection : connections) {
            if (!connection->is_open()) {
                connection->on_data = nullptr;
                connection->on_close = nullptr;
            }
        }
        std::erase_if(connections, [](const auto& connection) { return !connection->is_open(); });
    }
}

void Connection::send(std::string data)
{
    outgoing_.push_back(std::move(data));
    flush();
}

void Connection::close()
{
    // Makes on_close run once, even if it calls close itself, because the descriptor is already -1
    // by then.
    if (!is_open())
        return;
    ::close(std::exchange(fd_, -1));
    if (on_close)
        on_close();
}

bool Connection::receive_within(int milliseconds)
{
    return receive_within(milliseconds, {this});
}

bool Connection::receive_within(int milliseconds, std::initializer_list<Connection*> candidates)
{
    std::vector<Connection*> open;
    std::vector<pollfd> entries;
    for (Connection* connection : candidates) {
        if (connection && connection->is_open()) {
            open.push_back(connection);
            entries.push_back({.fd = connection->fd_, .events = POLLIN, .revents = 0});
        }
    }
    // A failed or interrupted poll counts as no input, as does a list with nothing open.
    if (entries.empty() || ::poll(entries.data(), entries.size(), milliseconds) <= 0)
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents && open[i]->is_open())
            open[i]->receive();
    return true;
}

void Connection::receive()
{
    if (on_accept_) {
        // Takes one peer; poll reports the listener again while more are waiting.
        if (const int fd = ::accept4(fd_, nullptr, nullptr, socket_flags); fd >= 0)
            on_accept_(adopt(fd));
        return;
    }

    // ECONNRESET comes ahead of the packets that the peer sent before it left.
    std::array<char, 65536> data;
    const ssize_t size = ::read(fd_, data.data(), data.size());
    if (size > 0)
        on_data(std::string(data.data(), size));
    else if (size == 0 || (errno != EAGAIN && errno != ECONNRESET))
        close();
}

void Connection::flush()
{
    while (!outgoing_.empty()) {
        std::string& data = outgoing_.front();
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EAGAIN)
            return;
        // After a partial send the remainder stays in front: 4 of 10 bytes sent leaves 6. Data
        // that fails outright is dropped.
        if (sent < 0 || data.erase(0, sent).empty())
            outgoing_.pop_front();
    }
}

} // namespace sim
