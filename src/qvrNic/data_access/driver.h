// What a NIC's driver tells us, be it a legacy or a native one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using MacAddress = std::array<std::uint8_t, 6>;

// Unknown: the driver did not answer.
enum class link_status_t { link_unknown, link_up, link_down };

struct ethtool_info {
    std::string pdriver_name;
    std::string pfirmware_version;
    std::string pbus_info; // the PCI address
    bool full_duplex = false;
    bool autoneg = false;
    std::uint32_t link_speed = 0; // Mbit/s; 0 when unknown
    link_status_t link_status = link_status_t::link_unknown;
    MacAddress perm_addr{};
    std::uint32_t n_stats = 0;
};

// The counters wrap at 32 bits, as they do on the wire.
struct nic_stats_t {
    std::uint32_t AdapterInOctets = 0;
    std::uint32_t AdapterOutOctets = 0;
    std::uint32_t AdapterGoodTransmits = 0;
    std::uint32_t AdapterGoodReceives = 0;
    std::uint32_t AdapterDeferredTransmissions = 0;
    std::uint32_t AdapterLateCollisions = 0;
    std::uint32_t AdapterCarrierSenseErrors = 0;
    std::uint32_t AdapterInternalMacTransmitErrors = 0;
    std::uint32_t AdapterAlignmentErrors = 0;
    std::uint32_t AdapterFCSErrors = 0;
    std::uint32_t AdapterFrameTooLongs = 0;
    std::uint32_t AdapterInternalMacReceiveErrors = 0;
    std::uint32_t AdapterSingleCollisionFrames = 0;
    std::uint32_t AdapterMultipleCollisionFrames = 0;
    std::uint32_t AdapterExcessiveCollisions = 0;
    std::uint32_t AdapterInUCastPackets = 0;
    std::uint32_t AdapterInNUCastPackets = 0;
    std::uint32_t AdapterOutUCastPackets = 0;
    std::uint32_t AdapterOutNUCastPackets = 0;
    std::uint32_t AdapterInDiscards = 0;
    std::uint32_t AdapterOutDiscards = 0;

    std::uint32_t AdapterBadTransmits() const;
    std::uint32_t AdapterBadReceives() const;
};

// A driver's figure in Mbit/s, or 0 for its ways of saying "unknown".
std::uint32_t known_speed(std::int64_t reported);

// "00:1b:21:aa:bb:cc"; what is missing is 0.
MacAddress parse_mac_address(std::string_view address);

// Only a legacy driver has a driver node.
bool has_native_driver(const std::string& name);

// Whether a directory entry is named like a NIC.
bool nic_select(std::string_view name);
