/*
 * Shared by both kinds of driver query: sums of error counters and conversions of a driver's raw
 * speed, address text and name.
 */
#include "qvrNic/data_access/driver.h"

#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/text.h"

std::uint32_t nic_stats_t::AdapterBadTransmits() const
{
    return AdapterInternalMacTransmitErrors + AdapterCarrierSenseErrors +
           AdapterDeferredTransmissions + AdapterLateCollisions;
}

std::uint32_t nic_stats_t::AdapterBadReceives() const
{
    return AdapterInternalMacReceiveErrors + AdapterFrameTooLongs + AdapterAlignmentErrors +
           AdapterFCSErrors;
}

// 65535 is all ones in 16 bits and 4294967295 in 32, so both give 0, as does -1; 10000 comes back
// unchanged.
std::uint32_t known_speed(std::int64_t reported)
{
    // All ones, in whichever width the driver keeps it.
    const bool unknown = reported < 0 || reported == UINT16_MAX || reported >= UINT32_MAX;
    return unknown ? 0 : static_cast<std::uint32_t>(reported);
}

MacAddress parse_mac_address(std::string_view address)
{
    MacAddress octets{};
    for (std::uint8_t& octet : octets) {
        octet = static_cast<std::uint8_t>(text::number<unsigned>(address, 16));
        address = text::after(address, ":");
    }
    return octets;
}

bool has_native_driver(const std::string& name)
{
    const char* nodes =
        os_type().isVMwareHypervisor ? "/vmfs/devices/char/vmkdriver/" : "/sys/class/net/";
    // The answer rests on the node's absence alone, so a name that no NIC bears counts as native
    // too.
    return !files::exists(nodes + name);
}

bool nic_select(std::string_view name)
{
    return name.starts_with("eth") || name.starts_with("peth") || name.starts_with("vmnic");
}
