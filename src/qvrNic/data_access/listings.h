// The host's network listings: its NICs, its vmkernel interfaces and its routes.
#pragma once

#include "common/util/host.h"
#include "qvrNic/data_access/driver.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Ipv4Address = std::array<std::uint8_t, 4>;

// An octet that is missing or no number is 0.
Ipv4Address parse_ipv4_address(std::string_view address);

struct nicDev {
    std::string devName;
    std::string busdevfuncStr;
};

// "localcli network nic list". Empty when the text is no such list.
std::vector<nicDev> parse_nic_list(std::string_view listing);
// From the same list; 0 when it does not name the NIC.
int parse_mtu(std::string_view listing, std::string_view name, EsxiRelease release);
// The host's own view of the NIC's link, from the same list; unknown when the list does not give
// it.
link_status_t parse_link_status(std::string_view listing, std::string_view name,
                                EsxiRelease release);

struct IpSettings {
    Ipv4Address ipAddress{};
    std::string MapIPV6Address; // separated by blanks
    bool ipv6_dhcp = false;
};

// A vmkernel interface, with what it has from its standard vSwitch.
struct ipTable_t : IpSettings {
    std::string vmkName;
    Ipv4Address netMask{};
    int bcastAddr = 0; // the broadcast address's lowest bit
    std::vector<std::string> uplinks;
    int reasmMaxSz = 0; // the vSwitch's MTU
};

struct IpListings {
    std::string_view ipv4;       // "localcli network ip interface ipv4 get"
    std::string_view ipv6;       // "localcli network ip interface ipv6 address list"
    std::string_view interfaces; // "localcli network ip interface list"
    std::string_view vswitches;  // "localcli network vswitch standard list"
};

std::vector<ipTable_t> parse_ip_table(const IpListings& listings);

// A NIC has the addresses of the first interface that it is an uplink of, and the IPv6 addresses of
// the others as well.
IpSettings vmw_get_ip(std::string_view name, const std::vector<ipTable_t>& table);

struct ipRouteTable_t {
    Ipv4Address routeDest{};
    Ipv4Address routeMask{};
    Ipv4Address routeNextHop{}; // the address of the route's interface, not its gateway
    std::string uplink;         // the first one of that interface
};

// "localcli network ip route ipv4 list" or "esxcfg-route -l".
std::vector<ipRouteTable_t> parse_routes(std::string_view listing,
                                         const std::vector<ipTable_t>& interfaces);
