// The host's Fibre Channel ports, as the vendor libraries report them.
#pragma once

#include "common/pci/device.h"
#include "platform/hbaapi.h"

#include <string>
#include <string_view>
#include <vector>

// What the ports of one adapter have in common.
struct FcHba {
    std::string serialNumber;
    std::string nodeWWNstr;
    std::string optionROMVersion;
    std::string firmwareVersion;
    std::string driverName;

    bool tesmoPass = false; // the rest has been read
    int slotnum = 0;
    std::uint32_t subSystemID = 0;
    std::uint8_t domainID = 0;
    std::uint8_t busID = 0;
    std::uint8_t devFuncID = 0;

    int device() const { return pci::devfn_device(devFuncID); }
    int function() const { return pci::devfn_function(devFuncID); }
};

struct FCHBAPORT {
    HBA_UINT32 portNumber = 0; // on its adapter
    std::string portWWNstr;
    HBA_PORTSTATE portState{};
    // Its attributes have been read once: until then the rest says nothing.
    bool read = false;
};

struct FCHBA_ADAPTER {
    HBA_UINT32 adapterNumber = 0;
    FcHba hba;
    FCHBAPORT port;
};

// Loads the vendor libraries, unless a software FCoE device puts that off by 120 s.
void qvrFca_init();
// False while the loading is put off.
bool load_fc_libraries_when_due();
void free_fc_libraries();

// A record for each port of each adapter, in the adapters' order. What cannot be read now is as it
// was last read. An adapter whose port count could not be read at loading has one record until the
// count is read, which puts the records of the adapters behind it further on.
std::vector<FCHBA_ADAPTER> updateFcHbaTable();

// Without trailing padding, and with one blank for each run of them.
std::string cleanString(std::string_view attribute);
