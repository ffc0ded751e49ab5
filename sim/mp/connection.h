// The management processor's sockets and pipes, and the loop that serves them. It never blocks on a
// peer: what a peer does not take at once is queued.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace sim {

class Connection {
public:
    // The loop keeps the connection, and its two functions, until it is closed.
    static std::shared_ptr<Connection> adopt(int fd);
    // Null when nobody listens.
    static std::shared_ptr<Connection> connect(const char* path);
    static void listen(const char* path, int type,
                       std::function<void(const std::shared_ptr<Connection>&)> on_accept);
    [[noreturn]] static void serve_all();

    explicit Connection(int fd) : fd_(fd) {}

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    void send(std::string data);
    void close();

    // Waits for input and hands it to on_data, out of turn; false when none came in time.
    bool receive_within(int milliseconds);
    // The same for whichever of these has some; a null one is passed over.
    static bool receive_within(int milliseconds, std::initializer_list<Connection*> candidates);

    std::function<void(const std::string&)> on_data;
    std::function<void()> on_close; // whichever side closed

private:
    void receive();
    void flush();

    int fd_;
    std::deque<std::string> outgoing_;
    std::function<void(const std::shared_ptr<Connection>&)> on_accept_;
};

} // namespace sim
