#include "qvrFca/data_access/hba_api.h"

#include "common/util/bytes.h"
#include "common/util/files.h"
#include "qvrFca/data_access/hba_conf.h"

namespace {

constexpr const char* configuration_file = "/opt/torlu64/hba.conf";

constexpr std::size_t max_libraries = 32;
constexpr std::size_t max_adapters = 64;
constexpr int slot_shift = 16;
constexpr HBA_HANDLE vendor_bits = 0xFFFF;

struct HBA_ADAPTER_INFO {
    std::string name;
    std::size_t libraryindex = 0;
};

struct State {
    std::vector<HBA_LIBRARY_INFO> librarytable;
    std::vector<HBA_ADAPTER_INFO> adaptertable;
} state;

HBA_LIBRARY_STATUS load(HBA_LIBRARY_INFO& library)
{
    library.hLibrary = Library::open(library.LibraryPath);
    if (!library.hLibrary)
        return HBA_LIBRARY_UNKNOWN;
    const auto register_library =
        library.hLibrary.find<decltype(HBA_RegisterLibrary)>("HBA_RegisterLibrary");
    if (!register_library)
        return HBA_LIBRARY_UNKNOWN;

    HBA_ENTRYPOINTS& table = library.functionTable;
    if (register_library(&table) != HBA_STATUS_OK)
        return HBA_LIBRARY_NOT_LOADED;
    if (!table.GetVersionHandler)
        return HBA_LIBRARY_UNKNOWN;
    if (table.GetVersionHandler() == 0)
        return HBA_LIBRARY_NOT_LOADED;
    if (!table.LoadLibraryHandler)
        return HBA_LIBRARY_UNKNOWN;
    return table.LoadLibraryHandler() == HBA_STATUS_OK ? HBA_LIBRARY_LOADED
                                                       : HBA_LIBRARY_NOT_LOADED;
}

void list_adapters_of(std::size_t slot)
{
    const HBA_LIBRARY_INFO& library = state.librarytable[slot];
    const HBA_ENTRYPOINTS& table = library.functionTable;
    if (library.status != HBA_LIBRARY_LOADED || !table.GetNumberOfAdaptersHandler ||
        !table.GetAdapterNameHandler)
        return;

    const HBA_UINT32 count = table.GetNumberOfAdaptersHandler();
    for (HBA_UINT32 i = 0; i < count && state.adaptertable.size() < max_adapters; ++i) {
        std::array<char, HBA_ADAPTER_NAME_SIZE> name{};
        table.GetAdapterNameHandler(i, name.data());
        state.adaptertable.push_back({bytes::text(bytes::of(name)), slot});
    }
}

template <class Result, class... Arguments>
HBA_STATUS forward_call(Result (*HBA_ENTRYPOINTS::*entry)(HBA_HANDLE, Arguments...),
                        HBA_HANDLE handle, Arguments... arguments)
{
    std::size_t slot = 0;
    HBA_HANDLE vendorhandle = 0;
    if (const HBA_STATUS status = HBA_CheckLibrary(handle, slot, vendorhandle))
        return status;
    const auto function = state.librarytable[slot].functionTable.*entry;
    if (!function)
        return HBA_STATUS_ERROR_NOT_SUPPORTED;

    if constexpr (std::is_void_v<Result>) {
        function(vendorhandle, arguments...);
        return HBA_STATUS_OK;
    } else {
        return function(vendorhandle, arguments...);
    }
}

} // namespace

HBA_STATUS HBA_LoadLibrary()
{
    const auto configuration = files::read(configuration_file);
    if (!configuration)
        return HBA_STATUS_ERROR;

    state = {};
    for (const HbaConfEntry& entry : parse_hba_conf(*configuration)) {
        if (state.librarytable.size() == max_libraries)
            break;
        HBA_LIBRARY_INFO& library = state.librarytable.emplace_back();
        library.LibraryPath = entry.LibraryPath;
        library.status = load(library);
    }
    return HBA_STATUS_OK;
}

HBA_STATUS HBA_FreeLibrary()
{
    HBA_STATUS result = HBA_STATUS_OK;
    for (HBA_LIBRARY_INFO& library : state.librarytable) {
        if (library.status != HBA_LIBRARY_LOADED)
            continue;
        if (library.functionTable.FreeLibraryHandler)
            result = library.functionTable.FreeLibraryHandler();
        library.hLibrary = {};
        library.status = HBA_LIBRARY_NOT_LOADED;
    }
    // An open by name would lead into a library that is gone.
    state.adaptertable.clear();
    return result;
}

HBA_UINT32 HBA_GetVersion()
{
    return HBA_VERSION;
}

HBA_UINT32 HBA_GetNumberOfAdapters()
{
    state.adaptertable.clear();
    for (std::size_t slot = 0; slot < state.librarytable.size(); ++slot)
        list_adapters_of(slot);
    return state.adaptertable.size();
}

HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, std::string& name)
{
    if (index >= state.adaptertable.size())
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    name = state.adaptertable[index].name;
    return HBA_STATUS_OK;
}

const HBA_LIBRARY_INFO* HBA_GetLibraryPath(HBA_UINT32 adapterindex)
{
    if (adapterindex >= state.adaptertable.size())
        return nullptr;
    return &state.librarytable[state.adaptertable[adapterindex].libraryindex];
}

HBA_HANDLE HBA_OpenAdapter(const std::string& name)
{
    const auto adapter = std::ranges::find(state.adaptertable, name, &HBA_ADAPTER_INFO::name);
    if (adapter == state.adaptertable.end())
        return 0;
    HBA_LIBRARY_INFO& library = state.librarytable[adapter->libraryindex];
    if (!library.functionTable.OpenAdapterHandler)
        return 0;

    library.trueVendorHandle = library.functionTable.OpenAdapterHandler(std::string(name).data());
    if (library.trueVendorHandle == 0)
        return 0;
    return (library.trueVendorHandle & vendor_bits) | adapter->libraryindex << slot_shift;
}

HBA_STATUS HBA_CheckLibrary(HBA_HANDLE handle, std::size_t& libraryIndex, HBA_HANDLE& vendorhandle)
{
    libraryIndex = handle >> slot_shift;
    if (libraryIndex >= max_libraries)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (libraryIndex >= state.librarytable.size() ||
        state.librarytable[libraryIndex].status != HBA_LIBRARY_LOADED)
        return HBA_STATUS_ERROR;
    vendorhandle = state.librarytable[libraryIndex].trueVendorHandle;
    return HBA_STATUS_OK;
}

HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes)
{
    return forward_call(&HBA_ENTRYPOINTS::GetAdapterAttributesHandler, handle, attributes);
}

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                        HBA_PORTATTRIBUTES* attributes)
{
    return forward_call(&HBA_ENTRYPOINTS::GetAdapterPortAttributesHandler, handle, port,
                        attributes);
}

HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTSTATISTICS* statistics)
{
    return forward_call(&HBA_ENTRYPOINTS::GetPortStatisticsHandler, handle, port, statistics);
}

HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes)
{
    return forward_call(&HBA_ENTRYPOINTS::GetDiscoveredPortAttributesHandler, handle, port,
                        discovered, attributes);
}

HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN portWWN,
                                      HBA_PORTATTRIBUTES* attributes)
{
    return forward_call(&HBA_ENTRYPOINTS::GetPortAttributesByWWNHandler, handle, portWWN,
                        attributes);
}

HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void* request, HBA_UINT32 requestSize,
                              void* response, HBA_UINT32 responseSize)
{
    return forward_call(&HBA_ENTRYPOINTS::SendCTPassThruHandler, handle, request, requestSize,
                        response, responseSize);
}

HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO* events, HBA_UINT32* count)
{
    return forward_call(&HBA_ENTRYPOINTS::GetEventBufferHandler, handle, events, count);
}

HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info)
{
    return forward_call(&HBA_ENTRYPOINTS::SetRNIDMgmtInfoHandler, handle, info);
}

HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info)
{
    return forward_call(&HBA_ENTRYPOINTS::GetRNIDMgmtInfoHandler, handle, info);
}

HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_UINT32 format, void* response,
                        HBA_UINT32* responseSize)
{
    return forward_call(&HBA_ENTRYPOINTS::SendRNIDHandler, handle, wwn, format, response,
                        responseSize);
}

HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping)
{
    return forward_call(&HBA_ENTRYPOINTS::GetFcpTargetMappingHandler, handle, mapping);
}

HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING* binding)
{
    return forward_call(&HBA_ENTRYPOINTS::GetFcpPersistentBindingHandler, handle, binding);
}

HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN, HBA_UINT8 EVPD,
                               HBA_UINT32 pageCode, void* response, HBA_UINT32 responseSize,
                               void* sense, HBA_UINT32 senseSize)
{
    return forward_call(&HBA_ENTRYPOINTS::ScsiInquiryHandler, handle, portWWN, fcLUN, EVPD,
                        pageCode, response, responseSize, sense, senseSize);
}

HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN portWWN, void* response,
                              HBA_UINT32 responseSize, void* sense, HBA_UINT32 senseSize)
{
    return forward_call(&HBA_ENTRYPOINTS::ReportLUNsHandler, handle, portWWN, response,
                        responseSize, sense, senseSize);
}

HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN,
                                void* response, HBA_UINT32 responseSize, void* sense,
                                HBA_UINT32 senseSize)
{
    return forward_call(&HBA_ENTRYPOINTS::ReadCapacityHandler, handle, portWWN, fcLUN, response,
                        responseSize, sense, senseSize);
}

void HBA_CloseAdapter(HBA_HANDLE handle)
{
    forward_call(&HBA_ENTRYPOINTS::CloseAdapterHandler, handle);
}

void HBA_RefreshInformation(HBA_HANDLE handle)
{
    forward_call(&HBA_ENTRYPOINTS::RefreshInformationHandler, handle);
}

void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 port)
{
    forward_call(&HBA_ENTRYPOINTS::ResetStatisticsHandler, handle, port);
}
