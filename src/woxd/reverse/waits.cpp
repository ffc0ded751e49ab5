#include "woxd/reverse/waits.h"

#include "common/util/clock.h"
#include "woxd/stop_request.h"

#include <poll.h>

#include <thread>

namespace {

constexpr std::chrono::milliseconds step = 1s;

} // namespace

void sleep_unless_stopped(std::chrono::seconds duration)
{
    for (std::chrono::milliseconds left = duration; left > 0s && !stop_requested(); left -= step)
        std::this_thread::sleep_for(step);
}

short await_input(const Fd& fd)
{
    pollfd entry{.fd = fd.get(), .events = POLLIN, .revents = 0};
    ::poll(&entry, 1, step.count());
    return entry.revents;
}
