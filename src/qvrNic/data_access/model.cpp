/*
 * Keeps the host's network model and rebuilds it from the listings and drivers when a reader asks
 * and its turn has come. InitLibQvrNic() supplies the port map that loading an adapter uses, so it
 * belongs before the first read. A rebuild goes from NICs to interfaces, adapters and routes, as
 * each step uses earlier ones.
 */
#include "qvrNic/data_access/model.h"

#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "common/pci/inventory.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "qvrNic/data_access/adapter_load.h"

namespace {

constexpr auto retry_without_listings = 30s;

// Lasts as long as the program, so the references handed out stay good and show later rebuilds.
struct State {
    PortMap port_map;
    qvrNic_t NicMibVars;
    RateLimit recache{60s};
} state;

// The listings change in one step, so they can be read without their marker.
bool NICdone_wait()
{
    // Either sign is enough to go ahead: the marker, or a NIC list that root owns.
    return !data_set::nic.ready() && !files::owned_by_root(data_file::nics);
}

std::vector<qvrNicIfPhysical_t> getNicDevices()
{
    const auto listing = files::read(data_file::nics);
    if (!listing)
        mib::log_error("getNicDevices(): Unable to open %s\n", data_file::nics);

    const std::string list = listing.value_or("");
    std::vector<qvrNicIfPhysical_t> adapters;
    for (const nicDev& nic : parse_nic_list(list)) {
        qvrNicIfPhysical_t& adapter = adapters.emplace_back();
        // Taken after the insertion, so numbering starts at 1 and leaves 0 for "no such adapter"
        // in ifIndex().
        adapter.AdapterIndex = static_cast<int>(adapters.size());
        adapter.InterfaceName = nic.devName;
        adapter.busdevfuncStr = nic.busdevfuncStr;
        adapter.native = has_native_driver(nic.devName);
        adapter.listed_link = parse_link_status(list, nic.devName, os_type().isVMwareESXi_5);
    }
    return adapters;
}

std::vector<ipTable_t> iGetIpAddrInfo()
{
    const auto read = [](const char* path) { return files::read(path).value_or(""); };
    // The views point into temporary strings that last until this statement ends, which is after
    // parsing.
    return parse_ip_table({
        .ipv4 = read(data_file::ipv4_addresses),
        .ipv6 = read(data_file::ipv6_addresses),
        .interfaces = read(data_file::ip_interfaces),
        .vswitches = read(data_file::vswitches),
    });
}

std::vector<ipRouteTable_t> iGetIpRouteInfo(const std::vector<ipTable_t>& interfaces)
{
    const auto listing = files::read(data_file::routes);
    if (!listing)
        mib::log_error("vmw_get_route_info(): Unable to open file %s\n", data_file::routes);
    return parse_routes(listing.value_or(""), interfaces);
}

void rebuild(qvrNic_t& model)
{
    // An empty list is read again at each rebuild until it yields NICs.
    if (model.pIfPhys.empty())
        model.pIfPhys = getNicDevices();
    // Has to precede the loop, which takes the adapters' addresses from it.
    model.pIpTable = iGetIpAddrInfo();

    const std::span adapters(model.pIfPhys);
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (load_adapter(adapters[i], adapters.first(i), state.port_map))
            iGetLogicalInfo(adapters[i], model.pIpTable);

    if (os_type().isVMwareHypervisor || os_type().isVMwareClassic)
        model.pIpRouteTable = iGetIpRouteInfo(model.pIpTable);
}

} // namespace

int qvrNic_t::ifIndex(std::string_view name) const
{
    const auto adapter = std::ranges::find(pIfPhys, name, &qvrNicIfPhysical_t::InterfaceName);
    return adapter == pIfPhys.end() ? 0 : adapter->AdapterIndex;
}

void InitLibQvrNic()
{
    state.port_map = PortMap(getPciDeviceInfo(pci::class_network));
}

const qvrNic_t& pstrGetNicMibVariables()
{
    if (!state.recache.take_turn()) {
        data_set::nic.release();
    } else if (NICdone_wait()) {
        // Tries again after 30 seconds instead of a full minute; the model stays as it was.
        state.recache.postpone(retry_without_listings);
    } else {
        rebuild(state.NicMibVars);
        data_set::nic.release();
    }
    // Runs even without a rebuild, since pGetNICTable() lets others change the adapters in
    // between.
    updateNIChealth();
    return state.NicMibVars;
}

void vForceVariableRecache()
{
    state.recache.expire();
}

qvrNic_t& pGetNICTable()
{
    return state.NicMibVars;
}

void updateNIChealth()
{
    nic_status.set_condition(overall_condition(state.NicMibVars.pIfPhys));
}
