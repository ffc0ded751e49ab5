/*
 * Turns the PCI inventory into a table of network ports and looks entries up in it by address. The
 * constructor does all the work in one pass, numbering each function from the first one of its
 * device and filling in a lacking subsystem ID. The lookups then only scan the finished table,
 * while address parsing stands apart from it.
 */
#include "qvrNic/data_access/port_map.h"

#include "common/util/text.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int vendor_intel = 0x8086;
constexpr int no_interrupt_line = 255;
constexpr int functions_per_device = 8;

bool is_on(const PCIDevice& function, int bus, int device)
{
    return function.busNum == bus && function.deviceNum == device;
}

// Some Intel adapters carry their subsystem ID in function 0 only.
void inherit_subsystem(PCIDevice& function, const PCIDevice& first)
{
    if (first.functionNum == 0 && first.vendorID == vendor_intel &&
        function.vendorID == vendor_intel && function.subsystemID == 0)
        function.subsystemID = first.subsystemID;
}

} // namespace

std::optional<BusDevFunc> getBusDevFunc(std::string_view address)
{
    // Two colons mean that a domain leads: "0000:04:00.1" is cut to "04:00.1", which reads as bus
    // 4, device 0, function 1.
    if (std::ranges::count(address, ':') == 2)
        address = text::after(address, ":");
    const auto take = [&](std::string_view separator) -> std::optional<std::uint8_t> {
        const auto number = text::take_number<std::uint8_t>(address, 16);
        return text::take(address, separator) ? number : std::nullopt;
    };
    // Each call eats the front of the address, so these three must stay in this order.
    const auto bus = take(":");
    const auto device = take(".");
    const auto function = take("");
    if (!bus || !device || !function)
        return std::nullopt;
    return BusDevFunc{*bus, *device, *function};
}

int ethDevSt::get_IRQ() const
{
    return pciInfo.IRQ == no_interrupt_line ? 0 : pciInfo.IRQ;
}

PortMap::PortMap(const std::vector<PCIDevice>& functions)
{
    const PCIDevice* first = nullptr;
    for (const PCIDevice& function : functions) {
        if (!first || !is_on(function, first->busNum, first->deviceNum))
            first = &function;
        // The port number is the distance from the device's first entry, not the PCI function
        // number: functions 0 and 2 alone get 0 and 1.
        table_.push_back({function, static_cast<int>(&function - first)});
        // Only the table's copy is changed; the inventory that first points into stays as it was.
        inherit_subsystem(table_.back().pciInfo, *first);
    }
}

const ethDevSt* PortMap::find(const BusDevFunc& address) const
{
    for (const ethDevSt& entry : table_)
        if (is_on(entry.pciInfo, address.bus, address.device) &&
            entry.pciInfo.functionNum == address.function)
            return &entry;
    return nullptr;
}

bool PortMap::isAdapterPartitioned(int bus, int device) const
{
    const auto on_device = [&](const ethDevSt& entry) { return is_on(entry.pciInfo, bus, device); };
    return std::ranges::count_if(table_, on_device) == functions_per_device;
}
