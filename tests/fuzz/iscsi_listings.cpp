// The collector's iSCSI files.
#include "fuzz/input.h"
#include "qvriScsi/data_access/listings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [adapters, details, portals, sessions, connections] = fuzz::texts<5>(data, size);

    getiScsiHbaCount(adapters);
    const std::vector<iSCSIHBA> hbas = getiScsiHbaData(adapters);
    for (const iSCSIHBA& hba : hbas)
        getiScsiHbaVendor(details, hba.HBAName);
    getiScsiPortals(portals, hbas);
    const auto listed = getiScsiSessions(sessions, hbas);
    getiScsiConnections(connections, hbas, listed.value_or(std::vector<iSCSISession>()));
    return 0;
}
