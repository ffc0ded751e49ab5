// The kernel's identity, from /sim/uname.
#include "sim/common/state.h"
#include "sim/preload/preload.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr const char* identity_file = "/sim/uname";

} // namespace

SIM_EXPORT int uname(utsname* identity) noexcept
{
    const sim::State state(identity_file);
    if (!state.has("sysname"))
        return sim::fail_with(EFAULT);

    *identity = {};
    const auto fill = [&](auto& field, const char* key) {
        state.text(key).copy(field, sizeof field - 1);
    };
    fill(identity->sysname, "sysname");
    fill(identity->nodename, "nodename");
    fill(identity->release, "release");
    fill(identity->version, "version");
    fill(identity->machine, "machine");
    return 0;
}

SIM_EXPORT int gethostname(char* buffer, size_t size) noexcept
{
    const std::string name = sim::State(identity_file).text("nodename") + '\0';
    return name.copy(buffer, size) == name.size() ? 0 : sim::fail_with(ENAMETOOLONG);
}

SIM_EXPORT int __gethostname_chk(char* buffer, size_t size, size_t /*room*/)
{
    return gethostname(buffer, size);
}
