/*
 * Registers the scalar objects of the host MIB and sends the generic test notification. A table
 * pairs each object's number with a function that yields its value, and a loop registers the
 * pairs. Constants are worked out once, at registration, while the identity texts are fetched
 * through `distro` at each request, so they follow an identity that becomes known later.
 */
#include "qvrHost/os_group.h"

#include "common/mib/notification.h"
#include "common/mib/scalars.h"
#include "common/util/host.h"
#include "common/util/text.h"
#include "common/util/version.h"

#include <unistd.h>

#include <climits>

namespace {

constexpr int test_notification = 11003;
constexpr std::string_view GenericData = "Generic Trap Data";

enum class OsKind { esx = 24, esxi = 25 };

mib::Oid host_object(const mib::Oid& arcs)
{
    return mib::join(mib::enterprise({11}), arcs);
}

// The returned function holds its own copy, so callers can pass a temporary, as they do below.
std::function<mib::Value()> fixed(const mib::Value& value)
{
    return [value] { return value; };
}

std::string host_name()
{
    // One byte longer than the longest host name, for the closing zero.
    char name[HOST_NAME_MAX + 1]{};
    ::gethostname(name, sizeof name);
    return bytes::text(name);
}

} // namespace

void init_qvrHostOs(const mib::ModuleStatus& status,
                    const std::function<const distro_id_t&()>& distro)
{
    // `distro` and the field pointer are captured by copy because the readers outlive this call.
    // Capturing by reference would leave them with a dangling parameter.
    const auto identity = [distro](std::string distro_id_t::*field) {
        return [distro, field] { return mib::octets(distro().*field); };
    };
    // The host's tables lie between these objects, so each is registered by itself.
    const std::pair<mib::Oid, std::function<mib::Value()>> qvrHostOs_variables[] = {
        {{1, 1}, fixed(mib::integer(status.major))},
        {{1, 2}, fixed(mib::integer(status.minor))},
        {{1, 3}, fixed(mib::integer(Condition::ok))},
        {{2, 2, 1}, identity(&distro_id_t::Description)},
        {{2, 2, 2}, identity(&distro_id_t::VersionString)},
        {{2, 2, 3}, identity(&distro_id_t::LongDistro)},
        {{2, 2, 4}, fixed(mib::integer(os_type().isVMwareClassic ? OsKind::esx : OsKind::esxi))},
        {{2, 2, 5}, fixed(mib::integer(3))},
        {{2, 2, 6}, identity(&distro_id_t::Role)},
        {{2, 2, 7}, identity(&distro_id_t::Role)},
        {{2, 2, 12}, mib::octets(host_name)},
        {{2, 2, 13}, identity(&distro_id_t::SysDescr)},
        {{2, 4, 2}, fixed(mib::integer(Condition::ok))}, // of the file systems
        {{2, 6, 2}, nullptr},
        {{2, 7, 1}, nullptr},
        {{2, 7, 3}, fixed(mib::octets(text::before(yvk_version, "-")))},
        {{2, 8, 1}, fixed(mib::octets(std::string(GenericData) + '\0'))},
        {{2, 10, 1}, mib::octets(mib::qvrHostMibStatusArray)},
        {{2, 10, 7}, mib::octets(mib::qvrHostMibHealthStatusArray)},
        {{2, 11, 1}, nullptr}, // qvrHoTrapFlags, which has a value in notifications only
    };
    for (const auto& [arcs, read] : qvrHostOs_variables)
        mib::serve_scalar("qvrHostOs", host_object(arcs), read);
}

void SendqvrHostGenericTrap()
{
    // The trailing 0 names the instance of the scalar registered above as {2, 8, 1}. The text goes
    // out here as 17 bytes, whereas a read of the object gives 18, with a zero byte at the end.
    const mib::Varbind qvrHoGenericData{host_object({2, 8, 1, 0}), mib::octets(GenericData)};
    mib::notify(test_notification, Condition::none, {qvrHoGenericData});
}
