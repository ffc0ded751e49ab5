#include "woxd/snmp/msec.h"

#include "common/util/text.h"

#include <algorithm>
#include <ctime>

namespace travine {
namespace {

constexpr std::chrono::seconds for_ever{1'000'000'000};

template <class Clock>
msec::Duration now()
{
    return std::chrono::floor<msec::Duration>(Clock::now().time_since_epoch());
}

} // namespace

msec msec::infinite()
{
    msec time;
    time.SetInfinite();
    return time;
}

void msec::refresh()
{
    time_ = now<std::chrono::steady_clock>();
}

msec& msec::operator+=(Duration interval)
{
    if (!IsInfinite())
        time_ += interval;
    return *this;
}

msec::Duration msec::GetDelta(msec future) const
{
    return future.IsInfinite() ? for_ever : std::max(future.time_, time_) - time_;
}

std::string msec::get_printable() const
{
    const Duration ahead = IsInfinite() ? for_ever : time_ - msec().time_;
    const auto since_epoch = (now<std::chrono::system_clock>() + ahead).count();
    const std::time_t seconds = since_epoch / 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return text::format("%d:%02d:%02d.%.3d", local.tm_hour, local.tm_min, local.tm_sec,
                        static_cast<int>(since_epoch % 1000));
}

} // namespace travine
