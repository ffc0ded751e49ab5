#include "common/mib/notification.h"
#include "common/mib/objects.h"
#include "common/smbios/smbios.h"
#include "common/util/clock.h"
#include "common/util/text.h"
#include "qvrNic/data_access/legacy_driver.h"
#include "qvrNic/data_access/model.h"
#include "qvrNic/data_access/native_driver.h"
#include "qvrNic/nic.h"
#include "qvrNic/tables.h"

namespace {

using Adapter = qvrNicIfPhysical_t;

constexpr int connectivity_restored = 18011;
constexpr int connectivity_lost = 18012;

constexpr std::size_t max_system_id_length = 22;
constexpr std::size_t max_ipv6_length = 41;

RateLimit timeToScan{30s};

std::string server_system_id()
{
    const auto records = getSmbiosRecordsByType<JVSMBIOS_SERV_SYS_ID>();
    if (records.empty())
        return "Not Available";
    return text::cut(records.front().serverSystemIdStr, max_system_id_length);
}

void send_qvrnic_trap(const Adapter& adapter)
{
    const bool up = adapter.link.is_up();
    const Condition condition = up ? Condition::ok : Condition::failed;
    const Ipv4Address& ipv4 = adapter.logical.ipAddress;
    const std::string ipv6 = text::cut(adapter.logical.MapIPV6Address, max_ipv6_length);
    const mib::Table<AdapterRow>& physical = qvrNicIfPhysAdapterTable();
    const mib::Oid instance = adapter_instance(adapter);
    // Named as the board's function, not as a row of the slot table.
    const mib::Oid board = mib::join(mib::qvrSePciSlotBoardName(),
                                     mib::index(adapter.location.bus, adapter.location.devfn()));

    const auto column = [&](std::uint32_t number) {
        return physical.varbinds(instance, adapter, {number}).front();
    };

    mib::notify(up ? connectivity_restored : connectivity_lost, condition,
                {
                    column(5),
                    column(10),
                    {mib::qvrSiServerSystemId(), mib::octets(server_system_id())},
                    // The notification's own status: any loss is a failure.
                    {physical.name_of(14, instance), mib::integer(condition)},
                    {board, mib::octets(adapter.AdapterName)},
                    column(32),
                    {ipAdEntAddr(ipv4), mib::ip_address(ipv4)},
                    {qvrNicIfLogMapTable().name_of(20, instance),
                     mib::octets(ipv6.empty() ? "0.0.0.0" : ipv6)},
                });
}

// One failed query says nothing about the cable. When the next one fails too, the port is gone.
std::optional<link_status_t> read_link(Adapter& adapter)
{
    const link_status_t reading = adapter.native
                                      ? get_phys_link_status_native_common(adapter.InterfaceName)
                                      : get_phys_link_status(adapter.InterfaceName);
    const bool failed = reading == link_status_t::link_unknown;
    const bool failed_before = std::exchange(adapter.link_query_failed, failed);
    if (failed && !failed_before)
        return std::nullopt;
    // A native driver that has gone counts as a link down, once the link has been up: before, it is
    // only one that we do not know.
    return failed && adapter.native && adapter.link.has_been_up() ? link_status_t::link_down
                                                                  : reading;
}

// Returns whether the link came up or went down. Its first reading is no news. When the driver
// did not give it at the start, the link is first as the NIC list showed it, so that a cable put in
// while the driver failed is news and a link up all along is not; when the list did not show it
// either, the first reading that the driver gives is no news.
bool follow_link(Adapter& adapter)
{
    const auto reading = read_link(adapter);
    if (reading && *reading != link_status_t::link_unknown && !adapter.link.has_been_read() &&
        adapter.first_reading_missed)
        adapter.link.record(adapter.listed_link);
    const Link before = adapter.link;
    if (reading)
        adapter.link.record(*reading);
    if (!before.has_been_read() || adapter.link.is_up() == before.is_up())
        return false;
    adapter.ulLastChanged = _get_kern_uptime();
    return true;
}

} // namespace

void check_nic_link_status()
{
    if (!timeToScan.take_turn())
        return;
    std::vector<Adapter>& adapters = pGetNICTable().pIfPhys;
    if (adapters.empty())
        pstrGetNicMibVariables();

    std::vector<const Adapter*> changed;
    for (Adapter& adapter : adapters)
        if (follow_link(adapter))
            changed.push_back(&adapter);
    updateNIChealth();
    if (changed.empty())
        return;

    vForceVariableRecache();
    pstrGetNicMibVariables();
    send_host_config_chg_to_Mox("QVRNIC,MIB-II");
    for (const Adapter* adapter : changed)
        send_qvrnic_trap(*adapter);
}
