#include "qvrScsi/data_access/sas_data.h"

#include "common/collector/data_set.h"
#include "common/pci/inventory.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "qvrScsi/data_access/storelib_client.h"

#include <cstdio>

namespace {

struct State {
    std::vector<SASHBA> gSasList;
    RateLimit timeToRefreshSas{120s};
} state;

bool has_sas_host()
{
    const std::vector<PCIDevice> functions = getPciDeviceInfo(pci::class_storage);
    if (functions.empty())
        std::fputs("ERROR! Unable to get PCI Devices Table and Count from PCI func!\n", stderr);
    return std::ranges::any_of(functions, [](const PCIDevice& function) {
        const int subclass = function.subClassCode;
        return subclass == pci::subclass_scsi || subclass == pci::subclass_raid ||
               subclass == pci::subclass_sas;
    });
}

// A name that the listings lack stays as it was.
void take_os_names(SASHBA& hba, std::string_view adapters, std::string_view paths)
{
    const int base = os_type().isVMwareESXi_5 == EsxiRelease::v6 ? 16 : 10;
    hba.OS_HBA_UID = find_hba_uid(adapters, hba.info.address, base).value_or(hba.OS_HBA_UID);
    for (PHYDRV& drive : hba.drives)
        drive.OsName = find_os_name(paths, hba.OS_HBA_UID, drive.sasAddress).value_or(drive.OsName);
}

void read_listings()
{
    if (files::owned_by_root(data_file::sas_adapters) &&
        files::owned_by_root(data_file::sas_paths)) {
        const auto adapters = files::read(data_file::sas_adapters);
        const auto paths = files::read(data_file::sas_paths);
        if (!adapters || !paths)
            return data_set::sas.release();
        for (SASHBA& hba : state.gSasList)
            take_os_names(hba, *adapters, *paths);
    }
    data_set::sas.release({data_file::sas_adapters, data_file::sas_paths});
}

} // namespace

void initialize_SasList()
{
    if (has_sas_host() && initStorLib() == SL_SUCCESS)
        for (int ctrl = 0; ctrl < storelib_controller_count(); ++ctrl)
            state.gSasList.emplace_back().info.Index = ctrl;
    getSasData();
}

void uninitialize_Sas()
{
    state.gSasList.clear();
    deinitStoreLib();
}

std::span<SASHBA> getSasData()
{
    if (state.timeToRefreshSas.take_turn()) {
        for (SASHBA& hba : state.gSasList)
            UpdateSasData(hba);
        if (data_set::sas.ready())
            read_listings();
    }
    return state.gSasList;
}

void forceRefreshSas()
{
    state.timeToRefreshSas.expire();
}
