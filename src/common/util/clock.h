// Time stamps, the uptime, and the limiter behind everything that runs "at most every so often".
#pragma once

#include <chrono>
#include <string>

using namespace std::chrono_literals;

// Local time in the form "2024-01-31 12:00:05:42", the last field being microseconds.
std::string _getTime();

// How long the kernel has been up; 0 when it does not say.
std::chrono::seconds _get_kern_uptime();

// Due at first, then one period after each restart. It follows the monotonic clock, so that
// setting the host's date back does not suspend the status checks.
class RateLimit {
public:
    explicit constexpr RateLimit(std::chrono::seconds period) : period_(period) {}

    bool due() const { return Clock::now() >= next_; }
    // Of two limiters that are due, the one due since the earlier moment.
    bool due_before(const RateLimit& other) const { return next_ < other.next_; }
    void restart() { postpone(period_); }
    void postpone(std::chrono::seconds delay) { next_ = Clock::now() + delay; }
    void expire() { next_ = Clock::time_point::min(); }

    // Restarts and returns true when due.
    bool take_turn()
    {
        if (!due())
            return false;
        restart();
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;

    std::chrono::seconds period_;
    Clock::time_point next_ = Clock::time_point::min();
};
