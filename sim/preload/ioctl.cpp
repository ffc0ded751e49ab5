// Offers each device control request to the stand-in devices before the kernel sees it.
#include "sim/preload/preload.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <utility>

namespace sim {
namespace {

const IoctlHandler* handlers = nullptr;

} // namespace

IoctlHandler::IoctlHandler(Function* function)
    : function_(function), next_(std::exchange(handlers, this))
{
}

std::optional<int> IoctlHandler::dispatch(int fd, unsigned long request, void* argument)
{
    for (const IoctlHandler* handler = handlers; handler; handler = handler->next_)
        if (const auto result = handler->function_(fd, request, argument))
            return result;
    return std::nullopt;
}

std::string path_of(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    path.resize(std::max<ssize_t>(::readlink(link.c_str(), path.data(), path.size()), 0));
    return path;
}

} // namespace sim

SIM_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    static const auto next = sim::hidden<int(int, unsigned long, ...)>("ioctl");
    const auto result = sim::IoctlHandler::dispatch(fd, request, argument);
    return result ? *result : next(fd, request, argument);
}
