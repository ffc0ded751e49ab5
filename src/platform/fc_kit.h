// The adapter vendor's HBA API kit: a static library, on top of libdfc.so, that becomes the
// standard part of fcvendorlib. Its HBA_RegisterLibrary registers its own functions.
#pragma once

#include "platform/hbaapi.h"

struct EMULEX_BOARD {
    HBA_UINT32 pciBus;
    HBA_UINT32 pciDevice;
};

extern "C" {

HBA_UINT32 EMULEX_GetVersion();
HBA_STATUS EMULEX_InitLibrary();
HBA_STATUS EMULEX_FreeLibrary();
HBA_UINT32 EMULEX_GetNumberOfAdapters();
HBA_STATUS EMULEX_GetAdapterName(HBA_UINT32 index, char* name);
HBA_HANDLE EMULEX_OpenAdapter(char* name);
void EMULEX_CloseAdapter(HBA_HANDLE handle);
HBA_STATUS EMULEX_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes);
HBA_STATUS EMULEX_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_PORTATTRIBUTES* attributes);
HBA_STATUS EMULEX_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                              HBA_UINT32 discovered,
                                              HBA_PORTATTRIBUTES* attributes);

// Gives the index of the board, by which libdfc.so knows it too. Fails for a bad or closed handle.
HBA_STATUS EMULEX_CheckHandle(HBA_HANDLE handle, HBA_UINT32* board);
// For an index that the check gave.
const EMULEX_BOARD* EMULEX_GetBoard(HBA_UINT32 board);
}
