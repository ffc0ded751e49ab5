#include "common/util/host.h"

#include "common/util/text.h"

#include <sys/utsname.h>

namespace {

OsType current;

EsxiRelease classify_release(std::string_view release)
{
    if (text::contains(release, "6."))
        return EsxiRelease::v6;
    if (text::contains(release, "5.0.0"))
        return EsxiRelease::v5_0;
    if (text::contains(release, "5.1.0"))
        return EsxiRelease::v5_1;
    return text::contains(release, "5.") ? EsxiRelease::later_5 : EsxiRelease::other;
}

utsname kernel_identity()
{
    utsname identity{};
    return ::uname(&identity) == 0 ? identity : utsname{};
}

} // namespace

OsType classify_os(std::string_view system_name, std::string_view release)
{
    OsType type;
    type.isVMwareHypervisor = system_name.starts_with("VMkern");
    type.isVMwareClassic = text::contains(release, "ESX");
    if (type.isVMwareHypervisor && !type.isVMwareClassic)
        type.isVMwareESXi_5 = classify_release(release);
    return type;
}

void init_osType()
{
    const utsname identity = kernel_identity();
    current = classify_os(identity.sysname, identity.release);
}

const OsType& os_type()
{
    return current;
}

std::string node_name()
{
    return kernel_identity().nodename;
}
