#include "common/pci/supported.h"

#include "common/pci/listing.h"
#include "common/smbios/smbios.h"
#include "common/util/log.h"
#include "common/util/text.h"

namespace {

bool lists_mox_subsystem(std::string_view listing, int subvendor, int subdevice)
{
    text::Lines lines(listing);
    while (const auto vendor = lines.find("Vendor ID:"))
        if (hex_field(*vendor, "Vendor ID:") == pci::vendor_zv &&
            hex_field(lines.line(), "Device ID:") == pci::device_mox &&
            hex_field(lines.line(), "SubVendor ID:") == subvendor &&
            hex_field(lines.line(), "SubDevice ID:") == subdevice)
            return true;
    return false;
}

} // namespace

bool lists_management_processor(std::string_view listing, int MoxGen)
{
    switch (MoxGen) {
    case current_Mox_generation:
        return lists_mox_subsystem(listing, pci::vendor_zvx, pci::subsystem_mox5);
    case previous_Mox_generation:
        return lists_mox_subsystem(listing, pci::vendor_zv, pci::subsystem_mox4);
    default:
        return false;
    }
}

bool family_is_supported(const SMBIOS_SYSTEM_INFORMATION& system)
{
    return !text::contains(system.manufacturer, "ZV") ||
           text::contains_any(system.family, {"Talvane", "Vennar"});
}

bool family_is_supported()
{
    const auto systems = getSmbiosRecordsByType<SMBIOS_SYSTEM_INFORMATION>();
    return !systems.empty() && family_is_supported(systems.front());
}

bool system_is_supported(int MoxGen)
{
    const PciListing listing = read_pci_listing();
    if (listing.text.empty()) {
        yvk_syslog("system_is_supported(): Error opening file [%s]\n", pci_listing_path);
        return false;
    }
    return lists_management_processor(listing.text, MoxGen) && family_is_supported();
}

bool check_server_support()
{
    SmBiosInit(SmbiosScope::records_only);
    const bool supported = system_is_supported(current_Mox_generation);
    SmBiosDeinit();
    return supported;
}
