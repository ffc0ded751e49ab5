#include "common/util/clock.h"

#include "common/util/text.h"

#include <sys/sysinfo.h>
#include <sys/time.h>

#include <array>
#include <ctime>

std::string _getTime()
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    std::array<char, 64> date{};
    std::strftime(date.data(), date.size(), "%F %T", &local);
    return text::format("%s:%ld", date.data(), now.tv_usec);
}

std::chrono::seconds _get_kern_uptime()
{
    struct sysinfo info {};
    return std::chrono::seconds(::sysinfo(&info) == 0 ? info.uptime : 0);
}
