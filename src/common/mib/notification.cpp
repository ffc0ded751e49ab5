/*
 * Sends news to the master in two ways: a raw record written straight to the session's socket, and
 * traps that the library builds and sends. For a trap, notify() puts the common varbinds before
 * the caller's details, turns them into the library's list, sends it and frees it.
 */
#include "common/mib/notification.h"

#include "common/channel/packet.h"
#include "common/mib/library.h"
#include "common/mib/link.h"
#include "common/util/host.h"
#include "common/util/socket.h"

bool send_host_config_chg_to_Mox(std::string_view groups)
{
    const int socket = mib::yvk_sockfd();
    if (socket < 0)
        return false;

    pkt_0096 record{{sizeof record, uncounted_seqno, pkt_0096::command, relay_service}, {}};
    bytes::store(record.data, groups);
    unix_socket::send_all(socket, bytes::of(record));
    return true;
}

namespace mib {
namespace {

// The condition sits in bits 2 to 4; we set none of the others.
int qvrHoTrapFlags(Condition condition)
{
    // A condition numbered 3 gives 3 << 2 = 12. The mask keeps a larger number from spilling into
    // the bits above.
    return (static_cast<int>(condition) & 7) << 2;
}

} // namespace

void notify(int specific, Condition condition, const Varbinds& details)
{
    const Varbinds common{
        {mib2({1, 5, 0}), octets(node_name())},
        {enterprise({11, 2, 11, 1, 0}), integer(qvrHoTrapFlags(condition))},
    };

    // The first variable added becomes the head of the list, later ones go to its end. Each starts
    // as a null that set_value() then replaces.
    netsnmp_variable_list* list = nullptr;
    for (const auto& [name, value] : concatenate(common, details))
        if (auto* variable = snmp_varlist_add_variable(&list, to_library(name).data(), name.size(),
                                                       ASN_NULL, nullptr, 0))
            set_value(*variable, value);

    const std::vector<oid> maker = to_library(enterprise({}));
    send_enterprise_trap_vars(SNMP_TRAP_ENTERPRISESPECIFIC, specific, maker.data(),
                              static_cast<int>(maker.size()), list);
    // The library sends a copy, so the list is still ours to free.
    snmp_free_varbind(list);
}

void notify_cold_start()
{
    // The library would name its own identifier as the enterprise; the Open names ours.
    const std::vector<oid> system = to_library(enterprise({11, 2, 2, 4, 0, 25}));
    send_enterprise_trap_vars(SNMP_TRAP_COLDSTART, 0, system.data(),
                              static_cast<int>(system.size()), nullptr);
}

Varbinds concatenate(Varbinds head, const Varbinds& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace mib
