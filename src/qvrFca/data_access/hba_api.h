// The loader of the Fibre Channel vendor libraries, and the HBA API's calls across all of them.
#pragma once

#include "common/util/library.h"
#include "platform/hbaapi.h"

#include <string>

enum HBA_LIBRARY_STATUS { HBA_LIBRARY_UNKNOWN, HBA_LIBRARY_LOADED, HBA_LIBRARY_NOT_LOADED };

struct HBA_LIBRARY_INFO {
    std::string LibraryPath;
    Library hLibrary;
    HBA_ENTRYPOINTS functionTable{};
    HBA_LIBRARY_STATUS status = HBA_LIBRARY_UNKNOWN;
    HBA_HANDLE trueVendorHandle = 0; // from the latest open
};

// Fails only without /opt/torlu64/hba.conf; a library that does not load is passed over.
HBA_STATUS HBA_LoadLibrary();
HBA_STATUS HBA_FreeLibrary();
HBA_UINT32 HBA_GetVersion();

// Lists the adapters anew, library by library; an adapter index is a position in that list.
HBA_UINT32 HBA_GetNumberOfAdapters();
HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, std::string& name);
// The library behind an adapter, in which a caller can look up further symbols; nullptr for an
// index beyond the adapters.
const HBA_LIBRARY_INFO* HBA_GetLibraryPath(HBA_UINT32 adapterindex);

// The handle has the library's slot in its upper half. Every call with it goes to the adapter that
// was last opened in that library, so keep only one open.
HBA_HANDLE HBA_OpenAdapter(const std::string& name);
HBA_STATUS HBA_CheckLibrary(HBA_HANDLE handle, std::size_t& libraryIndex, HBA_HANDLE& vendorhandle);

// These are passed on to the handle's library.
HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes);
HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                        HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 port,
                                 HBA_PORTSTATISTICS* statistics);
HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN portWWN,
                                      HBA_PORTATTRIBUTES* attributes);
HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void* request, HBA_UINT32 requestSize,
                              void* response, HBA_UINT32 responseSize);
HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, HBA_EVENTINFO* events, HBA_UINT32* count);
HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info);
HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO* info);
HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_UINT32 format, void* response,
                        HBA_UINT32* responseSize);
HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping);
HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, HBA_FCPBINDING* binding);
HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN, HBA_UINT8 EVPD,
                               HBA_UINT32 pageCode, void* response, HBA_UINT32 responseSize,
                               void* sense, HBA_UINT32 senseSize);
HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN portWWN, void* response,
                              HBA_UINT32 responseSize, void* sense, HBA_UINT32 senseSize);
HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN,
                                void* response, HBA_UINT32 responseSize, void* sense,
                                HBA_UINT32 senseSize);
void HBA_CloseAdapter(HBA_HANDLE handle);
void HBA_RefreshInformation(HBA_HANDLE handle);
void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 port);
