// The entry points for the library as a whole and for its adapters.
#include "common/pci/device.h"
#include "common/util/bytes.h"
#include "fcvendor/board.h"
#include "fcvendor/domain.h"
#include "platform/dfc.h"
#include "platform/qvrfc.h"

namespace {

constexpr const char* version_suffix = " -0.12";
constexpr HBA_UINT32 pci_subsystem_offset = 0x2C;

void append_own_version(HBA_ADAPTERATTRIBUTES& attributes)
{
    const std::string version = bytes::text(attributes.DriverVersion) + version_suffix;
    if (version.size() < sizeof attributes.DriverVersion)
        bytes::store(attributes.DriverVersion, version);
}

HBA_STATUS add_pci_location(HBA_UINT32 board, QVRFC_ADAPTERATTRIBUTES& attributes)
{
    const EMULEX_BOARD& record = *EMULEX_GetBoard(board);
    attributes.BusID = record.pciBus;
    // All that a caller gets when the function number cannot be had.
    attributes.DevFuncID = record.pciDevice;

    DFC_PCI_IDS ids{};
    if (DFC_GetPCIIds(board, &ids) != 0)
        return HBA_STATUS_ERROR;
    attributes.DevFuncID =
        pci::devfn(record.pciDevice, static_cast<int>(ids.function & pci::function_mask));

    const HBA_STATUS status = ReadPciCfg(board, &attributes.SubsystemID, pci_subsystem_offset,
                                         sizeof attributes.SubsystemID);
    attributes.DomainID =
        getDomainId(attributes.standard.NodeWWN).value_or(QVRFC_ADAPTERATTRIBUTES::unknown_domain);
    return status;
}

} // namespace

HBA_UINT32 QVRFC_GetVersion()
{
    return EMULEX_GetVersion();
}

HBA_STATUS QVRFC_LoadLibrary()
{
    EMULEX_InitLibrary();
    return EMULEX_GetNumberOfAdapters() == 0 ? HBA_STATUS_ERROR : HBA_STATUS_OK;
}

HBA_STATUS QVRFC_FreeLibrary()
{
    EMULEX_FreeLibrary();
    return HBA_STATUS_OK;
}

HBA_UINT32 QVRFC_GetNumberOfAdapters()
{
    return EMULEX_GetNumberOfAdapters();
}

HBA_STATUS QVRFC_GetAdapterName(HBA_UINT32 index, char* name)
{
    return EMULEX_GetAdapterName(index, name);
}

HBA_HANDLE QVRFC_OpenAdapter(char* name)
{
    return EMULEX_OpenAdapter(name);
}

void QVRFC_CloseAdapter(HBA_HANDLE handle)
{
    EMULEX_CloseAdapter(handle);
}

HBA_STATUS QVRFC_GetAdapterAttributes2(HBA_HANDLE handle, QVRFC_ADAPTERATTRIBUTES* attributes)
{
    return with_board(handle, [&](HBA_UINT32 board) {
        const HBA_STATUS status = EMULEX_GetAdapterAttributes(handle, &attributes->standard);
        if (status != HBA_STATUS_OK)
            return status;
        append_own_version(attributes->standard);
        return add_pci_location(board, *attributes);
    });
}

HBA_STATUS QVRFC_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes)
{
    QVRFC_ADAPTERATTRIBUTES extended{};
    const HBA_STATUS status = QVRFC_GetAdapterAttributes2(handle, &extended);
    *attributes = extended.standard;
    return status;
}
