// The maker's extension of the HBA API: what fcvendorlib exports beside HBA_RegisterLibrary, and
// what yvkd looks for in any vendor library. Handles are the library's own; a bad or closed one
// gives HBA_STATUS_ERROR_ILLEGAL_INDEX where the extension does the checking.
#pragma once

#include "platform/hbaapi.h"

struct QVRFC_ADAPTERATTRIBUTES {
    static constexpr HBA_UINT8 unknown_domain = 255;

    HBA_ADAPTERATTRIBUTES standard;
    HBA_UINT32 SubsystemID; // subsystem << 16 | subsystem vendor
    HBA_UINT8 BusID;
    HBA_UINT8 DevFuncID; // device << 3 | function
    HBA_UINT8 DomainID;
    HBA_UINT8 padding;
};
static_assert(sizeof(QVRFC_ADAPTERATTRIBUTES) == 2200);
static_assert(offsetof(QVRFC_ADAPTERATTRIBUTES, SubsystemID) == 2192);
static_assert(offsetof(QVRFC_ADAPTERATTRIBUTES, DomainID) == 2198);

// The 32-bit words of these two are in the host's byte order.
struct QVRFC_FCP_COMMAND {
    HBA_UINT32 FCP_LUN[2];
    HBA_UINT8 FCP_CNTL[4];
    HBA_UINT8 FCP_CDB[16];
    HBA_UINT32 FCP_DL;
};
static_assert(sizeof(QVRFC_FCP_COMMAND) == 32);

struct QVRFC_FCP_RESPONSE {
    static constexpr std::size_t info_size = 8;
    static constexpr std::size_t sense_size = 128;

    HBA_UINT32 reserved[2];
    HBA_UINT8 status[4];
    HBA_UINT32 residual;
    HBA_UINT32 senseLength;
    HBA_UINT32 responseLength;
    std::array<HBA_UINT8, info_size + sense_size> infoAndSense;
};
static_assert(sizeof(QVRFC_FCP_RESPONSE) == 160);
static_assert(offsetof(QVRFC_FCP_RESPONSE, senseLength) == 16);

extern "C" {

HBA_UINT32 QVRFC_GetVersion();
// Fails when there is no adapter.
HBA_STATUS QVRFC_LoadLibrary();
HBA_STATUS QVRFC_FreeLibrary();
HBA_UINT32 QVRFC_GetNumberOfAdapters();
HBA_STATUS QVRFC_GetAdapterName(HBA_UINT32 index, char* name);
HBA_HANDLE QVRFC_OpenAdapter(char* name);
void QVRFC_CloseAdapter(HBA_HANDLE handle);

HBA_STATUS QVRFC_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes);
HBA_STATUS QVRFC_GetAdapterAttributes2(HBA_HANDLE handle, QVRFC_ADAPTERATTRIBUTES* attributes);
// Sets DomainID by the SCSI host that has the record's node name. Returns 1 when it found one.
int getDomainId1(QVRFC_ADAPTERATTRIBUTES* attributes);

// PortFcId comes in the opposite byte order to the standard calls'.
HBA_STATUS QVRFC_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                          HBA_PORTATTRIBUTES* attributes);
// Of a port that is no SCSI target, the FCP type is withheld.
HBA_STATUS QVRFC_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                             HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes);

HBA_STATUS QVRFC_QoSGetGlobalFlag(HBA_HANDLE handle, HBA_UINT32* flag);
HBA_STATUS QVRFC_QoSSetGlobalFlag(HBA_HANDLE handle, HBA_UINT32 flag);
HBA_STATUS QVRFC_QoSGetConfig(HBA_HANDLE handle, void* configuration);
// Changes the caller's configuration.
HBA_STATUS QVRFC_QoSSetConfig(HBA_HANDLE handle, void* configuration);

HBA_STATUS QVRFC_SendScsiCommand(HBA_HANDLE handle, HBA_UINT64 portWWN,
                                 const QVRFC_FCP_COMMAND* command, void* data,
                                 HBA_UINT32* dataLength, QVRFC_FCP_RESPONSE* response);
HBA_STATUS QVRFC_SendScsiCommandEx(HBA_HANDLE handle, HBA_UINT64 portWWN,
                                   const QVRFC_FCP_COMMAND* command, void* data,
                                   HBA_UINT32* dataLength, QVRFC_FCP_RESPONSE* response, int extra);
}
