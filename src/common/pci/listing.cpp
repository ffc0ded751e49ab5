#include "common/pci/listing.h"

#include "common/util/files.h"
#include "common/util/shell.h"
#include "common/util/text.h"

#include <cstdint>

namespace {

constexpr std::size_t max_address_length = 15;

// What follows the first `mark` and the blank behind it.
std::string_view text_after(std::string_view line, std::string_view mark)
{
    return text::from(text::after(line, mark), 1);
}

std::string word_field(std::string_view line, std::string_view label)
{
    return text::cut(text::word(text::field(line, label)), pci::max_name_length);
}

// A device that the host has no name for is listed as "<class> Ethernet controller".
std::string device_name(std::string_view line)
{
    const std::string_view name = text_after(line, ":");
    return text::cut(name.starts_with('<') ? text_after(name, ">") : name,
                     pci::max_name_length - 1);
}

// "No slot" is all ones, in whatever width and sign the host's release prints it.
int physical_slot(std::string_view line)
{
    const auto slot =
        static_cast<std::uint8_t>(text::number<std::int64_t>(text::field(line, "Physical Slot:")));
    return slot == UINT8_MAX ? 0 : slot;
}

int described_slot(std::string_view description)
{
    const std::string_view mark = text::contains(description, "Slot") ? "Slot" : "slot";
    return text::number(text::after(description, mark));
}

void read_location(text::Lines& lines, PCIDevice& device)
{
    device.segmentNum = hex_field(lines.line(), "Segment:");
    device.busNum = hex_field(lines.line(), "Bus:");
    device.deviceNum = hex_field(lines.line(), "Slot:") & pci::device_mask;
    device.functionNum = hex_field(lines.line(), "Function:") & pci::function_mask;
}

void read_identity(text::Lines& lines, PCIDevice& device)
{
    device.devName = word_field(lines.line(), "VMkernel Name:");
    lines.skip();
    device.productName = device_name(lines.line());
    lines.skip(2);
    device.vendorID = hex_field(lines.line(), "Vendor ID:");
    device.deviceID = hex_field(lines.line(), "Device ID:");
    device.subsystemVendorID = hex_field(lines.line(), "SubVendor ID:");
    device.subsystemID = hex_field(lines.line(), "SubDevice ID:");
    const int device_class = hex_field(lines.line(), "Device Class:");
    device.classCode = pci::base_class(device_class);
    device.subClassCode = pci::subclass(device_class);
    lines.skip();
    device.progIF = hex_field(lines.line(), "Programming Interface:");
    device.revisionID = hex_field(lines.line(), "Revision ID:");
    device.revisionStr = text::format("%02x", device.revisionID);
}

void read_attachment(text::Lines& lines, PCIDevice& device)
{
    lines.skip();
    device.IRQ = text::number(text::field(lines.line(), "IRQ:"));
    lines.skip(5);
    device.driverName = word_field(lines.line(), "Module Name:");
    lines.skip();
    device.slot = physical_slot(lines.line());
    device.slotDescr = text::cut(text_after(lines.line(), ":"), pci::max_name_length);
    if (device.slot == 0)
        device.slot = described_slot(device.slotDescr);
    lines.skip(5);
}

} // namespace

PciListing read_pci_listing()
{
    // A failed command leaves an empty file, which must not stand for the server for good.
    if (auto kept = files::read(pci_listing_path); kept && !kept->empty())
        return {std::move(*kept), std::nullopt};
    // The other programs take the file as it stands: it is put in place only when whole, and only
    // when it lists a function; a complaint printed with success is none. What a failed command
    // printed is all that this program has, but the next one runs it again.
    files::Draft draft(pci_listing_path);
    const int status = list_into(draft, "/sbin/localcli hardware pci list");
    std::string listing = draft.content().value_or("");
    if (status == 0 && text::contains(listing, "Address:"))
        draft.put_in_place();
    return {std::move(listing), status};
}

int hex_field(std::string_view line, std::string_view label)
{
    return text::number<std::uint16_t>(text::field(line, label), 16);
}

std::vector<PCIDevice> getPCIDevicesFrom_HDWARE_PCI_LIST(std::string_view listing)
{
    std::vector<PCIDevice> devices;
    text::Lines lines(listing);
    while (const auto address = lines.find("Address")) {
        PCIDevice device;
        device.busdevfuncStr =
            text::cut("0" + word_field(*address, "Address:"), max_address_length);
        device.status = pci::status_capabilities; // the listing has no status line
        read_location(lines, device);
        read_identity(lines, device);
        read_attachment(lines, device);
        if (device.classCode != pci::class_bridge && device.classCode != pci::class_unclassified)
            devices.push_back(std::move(device));
    }
    return devices;
}
