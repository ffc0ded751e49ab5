// Another vendor's HBA API library, without the maker's extension: one adapter with one port. It is
// not in hba.conf. The key `fail` of /sim/fc/other names a step that fails.
#include "platform/hbaapi.h"
#include "sim/common/state.h"

#include <algorithm>

namespace {

// Wider than the half that a loader's handle has for it.
constexpr HBA_HANDLE own_handle = 0x70005;

bool fails(std::string_view step)
{
    return sim::State("/sim/fc/other").text("fail") == step;
}

HBA_STATUS status_of(std::string_view step)
{
    return fails(step) ? HBA_STATUS_ERROR : HBA_STATUS_OK;
}

HBA_STATUS get_name(HBA_UINT32, char* name)
{
    std::ranges::copy("other-0", name);
    return HBA_STATUS_OK;
}

HBA_STATUS get_attributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes)
{
    *attributes = {};
    attributes->NumberOfPorts = 1;
    return handle == own_handle ? HBA_STATUS_OK : HBA_STATUS_ERROR_INVALID_HANDLE;
}

HBA_STATUS get_port(HBA_HANDLE, HBA_UINT32, HBA_PORTATTRIBUTES* attributes)
{
    *attributes = {};
    attributes->PortState = HBA_PORTSTATE::online;
    return HBA_STATUS_OK;
}

} // namespace

HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS* entrypoints)
{
    *entrypoints = {};
    if (fails("entry_points"))
        return HBA_STATUS_OK;
    entrypoints->GetVersionHandler = [] { return fails("version") ? 0 : HBA_VERSION; };
    entrypoints->LoadLibraryHandler = [] { return status_of("load"); };
    entrypoints->GetNumberOfAdaptersHandler = [] { return HBA_UINT32{1}; };
    entrypoints->GetAdapterNameHandler = get_name;
    entrypoints->OpenAdapterHandler = [](char*) { return fails("open") ? 0 : own_handle; };
    entrypoints->GetAdapterAttributesHandler = get_attributes;
    entrypoints->GetAdapterPortAttributesHandler = get_port;
    return status_of("register");
}
