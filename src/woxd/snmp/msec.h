// A moment at which something falls due, or the infinite time, which never comes.
#pragma once

#include <chrono>
#include <string>

namespace travine {

// Follows the monotonic clock: setting the host's date neither hastens nor holds up a time-out.
class msec {
public:
    using Duration = std::chrono::milliseconds;

    msec() { refresh(); }
    static msec infinite();

    void refresh();
    void SetInfinite() { time_ = Duration::max(); }
    bool IsInfinite() const { return time_ == Duration::max(); }

    msec& operator+=(Duration interval);
    msec& operator-=(Duration interval) { return *this += -interval; }
    friend msec operator+(msec time, Duration interval) { return time += interval; }
    auto operator<=>(const msec&) const = default; // NOLINT(modernize-use-nullptr)

    // The time until `future`: none when it has passed, some thirty years when it is infinite.
    Duration GetDelta(msec future) const;
    Duration GetDeltaFromNow() const { return msec().GetDelta(*this); }
    explicit operator Duration() const { return time_; }
    // The local time of day, as "9:05:00.250".
    std::string get_printable() const;

private:
    Duration time_{};
};

} // namespace travine
