#include "common/smbios/print.h"

#include "common/util/text.h"

#include <cstdio>

namespace {

void heading(const char* title, const SMBIOS_HEADER& header)
{
    std::printf("%s (type %d, handle 0x%04x)\n", title, header.byType, header.wHandle);
}

void line(const std::string& label, const std::string& value)
{
    std::printf("  %s: %s\n", label.c_str(), value.c_str());
}

void line(const std::string& label, unsigned value)
{
    line(label, std::to_string(value));
}

std::string hex(unsigned value)
{
    return text::format("0x%04x", value);
}

std::string pci_address(unsigned bus, unsigned device, unsigned function)
{
    return text::format("%02x:%02x.%x", bus, device, function);
}

} // namespace

void print(const SMBIOS_BIOS_INFORMATION& bios)
{
    heading("BIOS", bios);
    line("Vendor", bios.vendor);
    line("Version", bios.version);
    line("Release date", bios.releaseDate);
    line("Start segment", hex(bios.address));
    line("ROM size (KiB)", bios.romSize);
}

void print(const SMBIOS_SYSTEM_INFORMATION& system)
{
    heading("System", system);
    line("Manufacturer", system.manufacturer);
    line("Product", system.productName);
    line("Version", system.version);
    line("Serial number", system.serialNumber);
    line("UUID", system.systemUUID);
    line("SKU", system.skuNumber);
    line("Family", system.family);
}

void print(const SMBIOS_SYSTEMSLOT& slot)
{
    heading("Slot", slot);
    line("Designation", slot.slotDesignation);
    line("ID", slot.slotID);
    line("Type", slot.slotType);
    line("Width", slot.dataBusWidth);
    line("Usage", slot.currentUsage);
    line("Address", pci_address(slot.busNum, slot.device(), slot.function()));
}

void print(const SMBIOS_ONBOARD_DEVICES_EX_INFORMATION& device)
{
    heading("Onboard device", device);
    line("Reference", device.byReference);
    line("Type", device.byDeviceType);
    line("Instance", device.byDevTypeInstance);
    line("Address",
         pci_address(device.byBusNumber, device.byDeviceNumber, device.byFunctionNumber));
}

void print(const JVSMBIOS_SERV_SYS_ID& id)
{
    heading("Server system ID", id);
    line("ID", id.serverSystemIdStr);
}

void print(const JVSMBIOS_DEVICE_COR& device)
{
    heading("Device correlation", device);
    line("Device handle", hex(device.devHandle));
    line("PCI IDs", text::format("%04x:%04x %04x:%04x", device.pciVendor, device.pciDevice,
                                 device.pciSubVen, device.pciSubDev));
    line("Name", device.Name);
    line("UEFI path", device.uefiPath);
    line("UEFI name", device.uefiName);
    line("Location", device.uefiLoc);
}

void print(const JVSMBIOS_QVR_RACK_INFO& rack)
{
    heading("Rack location", rack);
    line("Rack", rack.rackName);
    line("Enclosure", rack.enclosureName);
    line("Model", rack.enclosureModel);
    line("Serial number", rack.enclosureSerialNumber);
    line("Bay", rack.enclosureBayNumber);
    line("Bays in all", rack.totalEnclosureBays);
    line("Bays used", rack.usedEnclosureBays);
}

void print(const SMBIOS_NIC_PORT_MAP_INFO& map)
{
    heading("Blade port map", map);
    line("Version", map.byGbxTableVersion);
    line("I/O bays", map.byIOBays);
    for (std::size_t i = 0; i < map.byIOBays && i < map.GbxConnectorEntry.size(); ++i)
        for (const auto& port : map.GbxConnectorEntry[i])
            line(text::format("Connector %zu", i + 1),
                 text::format("connection %d, port %d, offset %d, width %d", port.connection,
                              port.mezzPortNumber, port.portOffsetFromSVBBay, port.bayWidth));
}

void print(const JVSMBIOS_FW_INV& firmware)
{
    heading("Firmware", firmware);
    line("Correlation handle", hex(firmware.devHandle));
    line("Package number", hex(firmware.fwPackageVer));
    line("Package version", firmware.fwPackageVerStr);
}

void print(const std::vector<YVK_FW_TBL>& table)
{
    std::puts("Firmware table");
    for (const YVK_FW_TBL& row : table)
        line(pci_address(row.busNumber, row.deviceNumber, row.functionNumber),
             row.fwPackageVerStr + " (" + row.Name + ", " + row.uefiLoc + ")");
}
