#include "qvriScsi/data_access/inventory.h"

#include "common/collector/data_set.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "qvriScsi/data_access/listings.h"

namespace {

struct State {
    // Nothing while the adapters have not been listed.
    std::optional<std::size_t> NumiScsiHost;
    // Connections are placed under their sessions, and keep the place they were first given.
    bool sessions_listed = false;
    RateLimit refresh{120s};
    IscsiInventory inventory;
} state;

std::string contents(const char* file)
{
    return files::read(file).value_or("");
}

// The collector leaves the listing empty when its command failed, which is no count.
std::optional<std::size_t> count_adapters()
{
    return getiScsiHbaCount(contents(data_file::iscsi_adapters));
}

// An adapter is known by its position, and stays as it was first listed; but a vendor that could
// not be read then is read from a later listing.
void add_new_adapters(std::vector<iSCSIHBA>& hbas, std::vector<iSCSIHBA> listed)
{
    while (hbas.size() < std::min(listed.size(), state.NumiScsiHost.value_or(0)))
        hbas.emplace_back(std::move(listed[hbas.size()]));
    const std::string details = contents(data_file::iscsi_adapter_details);
    for (iSCSIHBA& hba : hbas)
        if (hba.vendorName.empty())
            hba.vendorName = getiScsiHbaVendor(details, hba.HBAName);
}

void read_listings(IscsiInventory& inventory)
{
    const std::string adapters = contents(data_file::iscsi_adapters);
    auto listed = getiScsiHbaData(adapters);
    // The commands failed, or printed something else; the other listings are suspect too.
    if (listed.empty() || !getiScsiHbaCount(adapters))
        return;
    add_new_adapters(inventory.hbas, std::move(listed));

    inventory.portals = getiScsiPortals(contents(data_file::iscsi_portals), inventory.hbas);
    if (auto sessions = getiScsiSessions(contents(data_file::iscsi_sessions), inventory.hbas)) {
        inventory.sessions = std::move(*sessions);
        state.sessions_listed = true;
    }
    if (!state.sessions_listed)
        return;
    if (auto connections = getiScsiConnections(contents(data_file::iscsi_connections),
                                               inventory.hbas, inventory.sessions))
        inventory.connections = std::move(connections);
}

} // namespace

void initialize_iScsiList()
{
    state.NumiScsiHost = count_adapters();
    get_all_iscsi_data();
}

const IscsiInventory& get_all_iscsi_data()
{
    if (state.NumiScsiHost != 0 && state.refresh.take_turn() && data_set::iscsi.ready()) {
        // A count that could not be read at start is read from a later listing.
        if (!state.NumiScsiHost)
            state.NumiScsiHost = count_adapters();
        if (state.NumiScsiHost > 0)
            read_listings(state.inventory);
        data_set::iscsi.release({data_file::iscsi_adapters, data_file::iscsi_adapter_details,
                                 data_file::iscsi_portals, data_file::iscsi_sessions,
                                 data_file::iscsi_connections});
    }
    return state.inventory;
}
