// What the files of the preloaded library share.
#pragma once

#include "sim/common/clock.h"

#include <dlfcn.h>

#include <cerrno>
#include <optional>
#include <string>

// Marks a function that takes the place of the C library's.
#define SIM_EXPORT extern "C" [[gnu::visibility("default")]]

namespace sim {

// The function that one of ours hides.
template <class Function>
Function* hidden(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

inline int fail_with(int error)
{
    errno = error;
    return -1;
}

// False in net-snmp's programs: they play a management station, which is not on the host.
bool on_host_clock();

// A device's file defines one of these. Its function gives the result of the requests that are its
// own, and nothing for the others.
class IoctlHandler {
public:
    using Function = std::optional<int>(int fd, unsigned long request, void* argument);

    explicit IoctlHandler(Function* function);

    static std::optional<int> dispatch(int fd, unsigned long request, void* argument);

private:
    Function* function_;
    const IoctlHandler* next_;
};

// The file that a descriptor is open on.
std::string path_of(int fd);

} // namespace sim
