#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "common/mib/table.h"
#include "common/util/files.h"
#include "entityMIB/data_access/host_agent.h"
#include "entityMIB/entity.h"

namespace {

using Row = entmiblog_str;

constexpr const char* agent_settings = "/etc/vmware/snmp.xml";

// Until a listing has been read, a load that finds none to read is followed by another at the next
// request this much later, rather than a whole cache period later.
constexpr std::chrono::seconds first_listing_awaited = 10s;

struct State {
    mib::Table<Row> table;
    Row entmiblog;
    bool listing_read = false; // entmiblog reflects one
    RateLimit timeToPoll{120s};
    std::chrono::nanoseconds prevTimeStamp{}; // of the settings that entmiblog reflects
} state;

void read_listing()
{
    const auto listing = files::read(data_file::entity);
    if (!listing)
        return mib::log_error(
            "netsnmp_arch_entityLogical_container_load(): Unable to open file %s\n",
            data_file::entity);

    const std::chrono::nanoseconds changed = files::modified(agent_settings);
    if (!read_host_agent(*listing, changed > state.prevTimeStamp, state.entmiblog))
        return mib::log_error("Unexpected contents in %s file.  get_entlogdata() Failed.\n",
                              data_file::entity);
    state.listing_read = true;

    // A listing waits until it is asked for, and so may be older than the latest change.
    if (files::modified(data_file::entity) > changed)
        state.prevTimeStamp = std::max(changed, state.prevTimeStamp);
}

void get_entlogdata()
{
    if (!state.timeToPoll.take_turn())
        return;
    if (!data_set::entity.ready())
        return state.timeToPoll.postpone(10s);
    read_listing();
    data_set::entity.release({data_file::entity});
}

void netsnmp_arch_entityLogical_container_load(mib::Rows<Row>& rows)
{
    get_entlogdata();
    // What was printed in the settings' place says nothing of the agent, which would go unserved
    // for a cache period after each such listing. The listing's own pace still holds.
    if (!state.listing_read)
        state.table.load_again_after(first_listing_awaited);
    if (state.entmiblog.snmpEnabled)
        rows[mib::index(1)] = state.entmiblog;
}

mib::Oid transport_domain(const Row& row)
{
    constexpr std::uint32_t udp_ipv4 = 1;
    constexpr std::uint32_t udp_ipv6 = 2;
    return mib::mib2({100, 1, row.over_ipv6 ? udp_ipv6 : udp_ipv4});
}

} // namespace

void init_entityLogical()
{
    state.table.serve({
        .name = "entityLogical",
        .oid = mib::mib2({47, 1, 2, 1}),
        .cache = {300s, mib::cache::on_demand},
        .load = netsnmp_arch_entityLogical_container_load,
        .columns =
            {
                {1, mib::integer(1)}, // entLogicalIndex
                {2, mib::octets(&Row::entLogicalDescr)},
                {3, mib::object_id(mib::mib2({}))}, // entLogicalType
                {4, mib::octets(&Row::entLogicalCommunity)},
                {5, mib::octets(&Row::entLogicalTAddress)},
                {6, mib::object_id(transport_domain)}, // entLogicalTDomain
                {7, mib::octets(&Row::entLogicalContextEngineID)},
                {8, mib::octets("")}, // entLogicalContextName
            },
    });
}
