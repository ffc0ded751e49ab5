#include "woxd/reverse/parent.h"

#include "common/channel/agentx.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "woxd/handshake.h"
#include "woxd/log.h"
#include "woxd/presence.h"
#include "woxd/reverse/child.h"
#include "woxd/reverse/trap_sender.h"
#include "woxd/reverse/waits.h"
#include "woxd/stop_request.h"

#include <poll.h>
#include <sys/wait.h>

#include <thread>

namespace {

constexpr int hello_attempts = 3;
constexpr std::chrono::seconds retry_pause = 10s;

enum class Outcome { go_on, nothing_read, reset };

// Whether a carrier opens with a whole Notify, and so is not the rest of an earlier one.
bool starts_afresh(ByteView data)
{
    const agentx::pdu_hdr header = agentx::header_of(data);
    return header.version == agentx::pdu_hdr::known_version &&
           header.type == agentx::PduType::notify && agentx::pdu_size(header) <= data.size();
}

// The child, which the parent reaps and replaces when it dies: an instance without it would pass
// on none of yvkd's notifications, yet be found running by every command.
class Child {
public:
    Child(const HostAgent& agent, const Fd& instance) : agent_(agent), instance_(instance)
    {
        start();
    }

    // Reaps a child that has ended, and starts another when it is due.
    void keep_up();
    bool alive();

private:
    void start();

    const HostAgent& agent_;
    const Fd& instance_;
    pid_t pid_ = -1;
    RateLimit restart_{retry_pause}; // so that one that cannot listen does not spin
};

void Child::start()
{
    pid_ = wox_rev_proxy_yvk(agent_, instance_);
    restart_.restart();
}

bool Child::alive()
{
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) {
        pid_ = -1;
        files::remove(agentx::wox_rev_file); // a killed child leaves it for yvkd to follow
    }
    return pid_ > 0;
}

void Child::keep_up()
{
    if (alive() || stop_requested() || !restart_.due())
        return;
    woxlog(LOG_ERR, "WOX Reverse Proxy child ended; starting another.\n");
    start();
}

class Parent {
public:
    Parent(const HostAgent& agent, Fd instance)
        : sender_(agent), instance_(std::move(instance)), child_(agent, instance_)
    {
    }

    void run();

private:
    bool connect();
    bool greet();
    void serve();
    void rest(std::chrono::seconds duration);
    Outcome proxy_bmc_trap();
    bool ends();

    TrapSender sender_;
    Fd instance_;
    Child child_;
    Bmc bmc_{Role::reverse};
    RateLimit rest_overdue_{10s}; // of a PDU that a carrier left unfinished
};

void Parent::run()
{
    do {
        while (!stop_requested()) {
            child_.keep_up();
            if (!connect()) {
                rest(retry_pause);
                continue;
            }
            while (bmc_.fd() && !stop_requested()) {
                serve();
                child_.keep_up();
            }
            sender_.flush();
        }
        woxlog(LOG_INFO, "WOX Reverse Proxy Service shutting down...\n");
        if (bmc_.fd())
            go_bye_rev(bmc_);
    } while (!ends());
}

void Parent::rest(std::chrono::seconds duration)
{
    for (; duration > 0s && !stop_requested(); duration -= 1s) {
        sleep_unless_stopped(1s);
        child_.keep_up();
    }
}

// Whether the stop still stands once the child has gone; a start that found the instance before
// it let go of its lock has taken the stop back, and the instance goes on.
bool Parent::ends()
{
    constexpr std::chrono::milliseconds look = 100ms;
    for (;;) {
        while (child_.alive() && stop_requested()) // it sees the stop within a second
            std::this_thread::sleep_for(look);
        // A command that holds the start lock for long, as one that was stopped, is waited for
        // again and again. Without the lock no command can start an instance.
        Fd starting;
        if (presence::hold(reverse_start, starting, look) == presence::Outcome::busy)
            continue;
        if (!stop_requested())
            return false;
        if (!child_.alive()) {
            // Before the start lock, so that a start waiting for it finds no instance.
            presence::let_go(instance_);
            return true;
        }
    }
}

bool Parent::connect()
{
    debuglog(" main BMC reverse proxy loop\n");
    debuglog("reverse mode: call bmc_init()\n");
    if (!bmc_.bmc_init()) {
        debuglog("reverse mode: bmc_init() Failed. Sleeping then retrying...\n");
        return false;
    }
    if (!greet()) {
        bmc_.bmc_close();
        debuglog("Max hello_rev retries. Close BMC.\n");
        return false;
    }

    debuglog("reverse mode: Successful with reverse Mox Hello.\n");
    do_connect_rev(bmc_); // whatever the answer, notifications may come
    debuglog("reverse mode: BMC Reverse Proxy Connected. Starting proxy loop\n");
    woxlog(LOG_INFO, "BMC Reverse Proxy Connected.\n");
    return true;
}

bool Parent::greet()
{
    for (int attempt = 0; attempt < hello_attempts && !stop_requested(); ++attempt) {
        if (do_hello_rev(bmc_))
            return true;
        debuglog("no Reverse mode Mox hello,  retries [%d]\n", attempt);
        if (attempt + 1 < hello_attempts)
            sleep_unless_stopped(retry_pause);
    }
    return false;
}

// One turn of the proxy loop. A hang-up counts once the packets ahead of it have been read.
void Parent::serve()
{
    const short events = await_input(bmc_.fd());
    const Outcome outcome = events & POLLIN ? proxy_bmc_trap() : Outcome::nothing_read;
    if (outcome == Outcome::reset) {
        debuglog("reverse mode: proxy_bmc_trap returns recvd Mox reset trap\n");
        debuglog("reverse mode: performing disconnect and reconnect to Mox\n");
        go_bye_rev(bmc_);
        rest(retry_pause);
    } else if (outcome == Outcome::nothing_read && events & ~POLLIN) {
        debuglog("reverse mode: HUP exit index = %d fd = %d\n", 0, bmc_.fd().get());
        debuglog("reverse mode: bmc_fd exit\n");
        go_bye_rev(bmc_);
    } else if (rest_overdue_.due()) {
        sender_.flush();
    }
}

Outcome Parent::proxy_bmc_trap()
{
    debuglog("rev mode: proxy_bmc_trap\n");
    const std::optional<ByteView> data = bmc_.bmc_recv();
    if (!data || data->empty()) {
        debuglog("proxy_bmc bmc_recv() error: Received %d bytes from BMC.  Return Success.\n",
                 data ? 0 : -1);
        return data ? Outcome::go_on : Outcome::nothing_read;
    }

    // A notification that was cut off must not swallow the next one.
    if (starts_afresh(*data))
        sender_.flush();
    rest_overdue_.restart();
    if (!sender_.feed(*data))
        return Outcome::go_on;
    debuglog(" proxy_bmc_trap send trap() returns Mox reset trap recvd.\n");
    return Outcome::reset;
}

} // namespace

void woxd_reverse(const HostAgent& agent, Fd instance)
{
    Parent parent(agent, std::move(instance));
    parent.run();
}
