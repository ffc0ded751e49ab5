// The SMBIOS records that the programs know, decoded. Types from 128 on are the maker's own.
#pragma once

#include "common/pci/device.h"
#include "common/smbios/structure.h"

#include <array>
#include <string>
#include <vector>

struct SMBIOS_BIOS_INFORMATION : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 0;
    void decode(const SmbiosStructure& raw);

    std::string vendor;
    std::string version;
    std::string releaseDate;   // mm/dd/yyyy
    std::uint32_t address = 0; // the start segment
    std::uint16_t romSize = 0; // KiB
    std::array<std::uint8_t, 8> characteristics{};
    std::uint8_t extCharacteristics1 = 0;
    std::uint8_t extCharacteristics2 = 0;
};

struct SMBIOS_SYSTEM_INFORMATION : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 1;
    void decode(const SmbiosStructure& raw);

    std::string manufacturer;
    std::string productName;
    std::string version;
    std::string serialNumber;
    std::string systemUUID;
    std::uint8_t wakeupType = 0;
    std::string skuNumber;
    std::string family;
};

struct SMBIOS_SYSTEMSLOT : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 9;
    void decode(const SmbiosStructure& raw);

    int device() const { return pci::devfn_device(devFuncNum); }
    int function() const { return pci::devfn_function(devFuncNum); }

    std::string slotDesignation;
    std::uint8_t slotType = 0;
    std::uint8_t dataBusWidth = 0;
    std::uint8_t currentUsage = 0;
    std::uint8_t slotLength = 0;
    std::uint16_t slotID = 0;
    std::uint8_t characteristics1 = 0;
    std::uint8_t characteristics2 = 0;
    std::uint16_t segmentGroupNum = 0;
    std::uint8_t busNum = 0;
    std::uint8_t devFuncNum = 0;
};

struct SMBIOS_ONBOARD_DEVICES_EX_INFORMATION : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 41;
    void decode(const SmbiosStructure& raw);

    std::string byReference;
    std::uint8_t byDeviceType = 0;
    std::uint8_t byDevTypeInstance = 0;
    std::uint16_t wSegment = 0;
    std::uint8_t byBusNumber = 0;
    std::uint8_t byDeviceNumber = 0;
    std::uint8_t byFunctionNumber = 0;
};

struct JVSMBIOS_SERV_SYS_ID : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 195;
    void decode(const SmbiosStructure& raw);

    std::string serverSystemIdStr;
};

// Device correlation: what the firmware calls a device, and where it says the device is.
struct JVSMBIOS_DEVICE_COR : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 203;
    void decode(const SmbiosStructure& raw);

    std::uint16_t devHandle = 0; // of the device's slot or onboard-device record
    std::uint16_t smbusHandle = 0;
    std::uint16_t pciVendor = 0;
    std::uint16_t pciDevice = 0;
    std::uint16_t pciSubVen = 0;
    std::uint16_t pciSubDev = 0;
    std::uint8_t pciClass = 0;
    std::uint8_t pciSubClass = 0;
    std::uint16_t parentHandle = 0;
    std::uint16_t flags = 0;
    std::uint8_t devType = 0;
    std::uint8_t devLoc = 0;
    std::uint8_t devInst = 0;
    std::uint8_t devSubInst = 0;
    std::uint8_t bay = 0;
    std::uint8_t enc = 0;
    std::string uefiPath;
    std::string uefiName;
    std::string Name;
    std::string uefiLoc;
    std::uint16_t map2dev = 0;
};

struct JVSMBIOS_QVR_RACK_INFO : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 204;
    void decode(const SmbiosStructure& raw);

    std::string rackName;
    std::string enclosureName;
    std::string enclosureModel;
    std::uint8_t enclosureBayNumber = 0;
    std::uint8_t totalEnclosureBays = 0;
    std::uint8_t usedEnclosureBays = 0;
    std::string enclosureSerialNumber;
};

// How a blade's adapter ports are wired to the enclosure's interconnect bays.
struct SMBIOS_NIC_PORT_MAP_INFO : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 222;
    void decode(const SmbiosStructure& raw);

    struct PortMap {
        std::uint8_t mezzPortNumber : 2;
        std::uint8_t reserved1 : 2;
        std::uint8_t connection : 4;
        std::uint8_t portOffsetFromSVBBay : 5;
        std::uint8_t reserved2 : 2;
        std::uint8_t bayWidth : 1;
    };
    using Connector = std::array<PortMap, 8>;
    static_assert(sizeof(Connector) == 16);

    std::uint8_t byGbxTableVersion = 0;
    std::uint8_t byIOBays = 0; // may count more connectors than are kept
    std::array<Connector, 4> GbxConnectorEntry{};
};

// Firmware inventory.
struct JVSMBIOS_FW_INV : SMBIOS_HEADER {
    static constexpr std::uint8_t type = 240;
    void decode(const SmbiosStructure& raw);

    std::uint16_t devHandle = 0; // of the device's correlation record
    std::uint32_t fwPackageVer = 0;
    std::string fwPackageVerStr;
};

// The records of one type in a structure table, in table order.
template <class Record>
std::vector<Record> decode_records(ByteView table)
{
    std::vector<Record> records;
    for (const SmbiosStructure& raw : split_structures(table)) {
        if (raw.header().byType != Record::type)
            continue;
        Record& record = records.emplace_back();
        static_cast<SMBIOS_HEADER&>(record) = raw.header();
        record.decode(raw);
    }
    return records;
}
