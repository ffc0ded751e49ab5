// One PCI function, and the vendor and class codes that the programs tell functions apart by.
#pragma once

#include "common/util/text.h"

#include <cstddef>
#include <string>

namespace pci {

// The maker has two vendor IDs, one for each of its brands.
inline constexpr int vendor_zv = 0x103C;
inline constexpr int vendor_zvx = 0x1590;

constexpr bool is_maker(int vendor)
{
    return vendor == vendor_zv || vendor == vendor_zvx;
}

// The management processor's function, and its subsystem ID in each generation.
inline constexpr int device_mox = 0x3307;
inline constexpr int subsystem_mox4 = 0x3381;
inline constexpr int subsystem_mox5 = 0x00E4;

inline constexpr int class_unclassified = 0;
inline constexpr int class_storage = 1;
inline constexpr int class_network = 2;
inline constexpr int class_display = 3;
inline constexpr int class_multimedia = 4;
inline constexpr int class_memory = 5;
inline constexpr int class_bridge = 6;
inline constexpr int class_system_peripheral = 8;
inline constexpr int class_serial_bus = 12;
inline constexpr int class_signal_processing = 17;

// Of class_storage.
inline constexpr int subclass_scsi = 0;
inline constexpr int subclass_ide = 1;
inline constexpr int subclass_raid = 4;
inline constexpr int subclass_sata = 6;
inline constexpr int subclass_sas = 7;
inline constexpr int subclass_nvm = 8;

// Of class_serial_bus.
inline constexpr int subclass_fibre_channel = 4;

// A bit of the status word.
inline constexpr int status_capabilities = 0x10;

// A function's address on its bus: a device number of five bits and a function number of three,
// which configuration space and firmware tables pack into one byte as device << 3 | function.
inline constexpr int device_mask = 0x1F;
inline constexpr int function_mask = 7;
inline constexpr int function_bits = 3;

constexpr int devfn(int device, int function)
{
    return device << function_bits | function;
}

constexpr int devfn_device(int devfn)
{
    return devfn >> function_bits;
}

constexpr int devfn_function(int devfn)
{
    return devfn & function_mask;
}

// The class register's upper two bytes, as the host lists them: the base class, then the subclass.
inline constexpr int subclass_bits = 8;
inline constexpr int subclass_mask = 0xFF;

constexpr int base_class(int device_class)
{
    return device_class >> subclass_bits;
}

constexpr int subclass(int device_class)
{
    return device_class & subclass_mask;
}

inline constexpr std::size_t max_name_length = 127;

// A function's address as the controller tables serve it.
inline std::string location(unsigned bus, unsigned device, unsigned function)
{
    return text::format("0000:%02x:%02x.%1x", bus, device, function);
}

} // namespace pci

struct PCIDevice {
    int segmentNum = 0;
    int busNum = 0;
    int deviceNum = 0;
    int functionNum = 0;
    int classCode = 0; // the base class
    int subClassCode = 0;
    int progIF = 0;
    int deviceID = 0;
    int vendorID = 0;
    int revisionID = 0;
    int subsystemID = 0;
    int subsystemVendorID = 0;
    std::string vendorName;
    std::string productName;
    std::string revisionStr;
    int slot = 0;     // 0: on the system board
    int slotType = 0; // the SMBIOS code
    int IRQ = 0;
    int status = 0;
    std::string devName; // the VMkernel's, such as "vmnic0"
    std::string busdevfuncStr;
    std::string driverName;
    std::string slotDescr;
};

// The maker's embedded software-RAID device.
inline bool is_software_raid(const PCIDevice& device)
{
    return device.vendorID == pci::vendor_zv && device.deviceID == 0x193F;
}
