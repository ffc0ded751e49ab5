/*
 * Parses the text of the host's listing commands into NICs, interfaces and routes. The interface
 * table is built from the IPv4 rows, then completed by interface name from the other three
 * listings. Routes and a NIC's own addresses are looked up in that finished table, so
 * parse_ip_table() has to come before parse_routes() and vmw_get_ip(). Parsing works on views into
 * the caller's text, while the returned tables own their strings.
 */
#include "qvrNic/data_access/listings.h"

#include "common/util/text.h"
#include "qvrNic/data_access/driver.h"

#include <algorithm>

namespace {

constexpr std::size_t heading_lines = 2;
constexpr std::size_t max_name_length = 16;
constexpr std::size_t max_uplinks = 32;

// A fully written IPv6 address has 39 characters, so 213 in use plus a blank and one more address
// make 253, within this limit.
constexpr std::size_t max_ipv6_text = 256;
// Up to this length a text has room for another address.
constexpr std::size_t open_ipv6_text = 213;

// The rows are views into the listing and hold only as long as its text does.
std::vector<std::string_view> table_rows(std::string_view listing)
{
    std::vector<std::string_view> rows = text::lines(listing, heading_lines);
    std::erase_if(rows, [](std::string_view row) { return text::trim(row).empty(); });
    return rows;
}

// In a listing of blocks, each with its "Name:" first: what the block of that name has for `label`.
std::string_view block_field(std::string_view listing, std::string_view name,
                             std::string_view label)
{
    // Tells whether the current line belongs to the wanted block. Each "Name:" line decides it
    // anew, so the same label in another switch's block is passed over. The first hit ends the
    // search, and a missing block or label gives an empty view.
    bool inside = false;
    text::Lines lines(listing);
    while (const auto line = lines.next()) {
        std::string_view rest = *line;
        if (text::take(rest, "Name:"))
            inside = text::trim(rest) == name;
        else if (inside && text::take(rest, label))
            return text::trim(rest);
    }
    return {};
}

ipTable_t parse_ipv4_row(std::string_view row)
{
    ipTable_t entry;
    // Each take_word() removes what it returns, so these statements must keep the order of the
    // columns: name, address, mask, broadcast address.
    entry.vmkName = text::take_word(row);
    entry.ipAddress = parse_ipv4_address(text::take_word(row));
    entry.netMask = parse_ipv4_address(text::take_word(row));
    entry.bcastAddr = parse_ipv4_address(text::take_word(row)).back() & 1;
    return entry;
}

void append_ipv6(std::string& addresses, std::string_view more)
{
    addresses = text::cut(addresses.append(more), max_ipv6_text);
}

void update_ipv6_addrs(std::vector<ipTable_t>& table, std::string_view listing)
{
    for (const std::string_view row : table_rows(listing)) {
        const auto entry = std::ranges::find(table, text::word(row, 0), &ipTable_t::vmkName);
        // Skips interfaces that have no IPv4 row, and those whose text is already too long for
        // another address.
        if (entry == table.end() || entry->MapIPV6Address.size() > open_ipv6_text)
            continue;
        if (!entry->MapIPV6Address.empty())
            entry->MapIPV6Address += ' ';
        append_ipv6(entry->MapIPV6Address, text::word(row, 1));
        // Set anew by each address that is added, so the last one decides.
        entry->ipv6_dhcp = text::word(row, 3) == "DHCP";
    }
}

void update_vmnic_names(ipTable_t& entry, const IpListings& listings)
{
    // The way to the uplinks leads over two listings: the interface's block names its vSwitch,
    // whose block has the MTU and the NICs. An interface without a standard vSwitch keeps an MTU
    // of 0 and no uplinks.
    const std::string_view vswitch = block_field(listings.interfaces, entry.vmkName, "Portset:");
    if (vswitch.empty())
        return;
    entry.reasmMaxSz = text::number(block_field(listings.vswitches, vswitch, "MTU:"));
    const std::string_view uplinks = block_field(listings.vswitches, vswitch, "Uplinks:");
    for (const std::string_view item : text::split(uplinks, ','))
        if (!text::word(item).empty() && entry.uplinks.size() < max_uplinks)
            entry.uplinks.emplace_back(text::word(item));
}

ipRouteTable_t parse_route(std::string_view row, const std::vector<ipTable_t>& interfaces)
{
    ipRouteTable_t route;
    route.routeDest = parse_ipv4_address(text::take_word(row)); // "default" comes out as 0.0.0.0
    route.routeMask = parse_ipv4_address(text::take_word(row));
    // The gateway. Where there is none, esxcfg-route prints two words.
    if (!text::take(row, "Local Subnet"))
        text::take_word(row);

    const auto entry = std::ranges::find(interfaces, text::word(row), &ipTable_t::vmkName);
    if (entry != interfaces.end()) {
        route.routeNextHop = entry->ipAddress;
        if (!entry->uplinks.empty())
            route.uplink = entry->uplinks.front();
    }
    return route;
}

} // namespace

Ipv4Address parse_ipv4_address(std::string_view address)
{
    // Filled in written order, so back() is the last octet, which the broadcast flag relies on.
    Ipv4Address octets{};
    for (std::uint8_t& octet : octets) {
        octet = text::number<std::uint8_t>(address);
        address = text::after(address, ".");
    }
    return octets;
}

std::vector<nicDev> parse_nic_list(std::string_view listing)
{
    // One row with a NIC-like name is enough to keep the whole list; without one the result is
    // empty.
    std::vector<nicDev> nics;
    for (const std::string_view row : table_rows(listing))
        nics.push_back(
            {text::cut(text::word(row, 0), max_name_length), std::string(text::word(row, 1))});

    // The list is read once, so a command's complaints must not pass for it.
    if (std::ranges::none_of(nics, nic_select, &nicDev::devName))
        nics.clear();
    return nics;
}

namespace {

// Of a line of the NIC list, as ESXi 5 has it.
constexpr std::size_t link_status_column = 3;
// Columns count from 0, in the ESXi 5 layout.
constexpr std::size_t mtu_column = 7;

// A column of the named NIC's line of the list; empty when there is none. ESXi 6 has put the
// administrative status before the link status.
std::string_view nic_list_column(std::string_view listing, std::string_view name,
                                 EsxiRelease release, std::size_t column)
{
    // Both columns lie behind the inserted one, so link status moves from 3 to 4 and MTU from 7 to
    // 8.
    if (release == EsxiRelease::v6)
        ++column;
    // The first word must match in full, so vmnic1 does not pick the line of vmnic10.
    for (const std::string_view line : text::lines(listing))
        if (text::contains(line, "vmnic") && text::word(line) == name)
            return text::word(line, column);
    return {};
}

} // namespace

int parse_mtu(std::string_view listing, std::string_view name, EsxiRelease release)
{
    return text::number(nic_list_column(listing, name, release, mtu_column));
}

link_status_t parse_link_status(std::string_view listing, std::string_view name,
                                EsxiRelease release)
{
    const std::string_view status = nic_list_column(listing, name, release, link_status_column);
    if (status == "Up")
        return link_status_t::link_up;
    return status == "Down" ? link_status_t::link_down : link_status_t::link_unknown;
}

std::vector<ipTable_t> parse_ip_table(const IpListings& listings)
{
    std::vector<ipTable_t> table;
    // Each new entry is completed through its reference before the next one is added, which may
    // move the table.
    for (const std::string_view row : table_rows(listings.ipv4))
        update_vmnic_names(table.emplace_back(parse_ipv4_row(row)), listings);
    // Comes last because it finds the entries by name and creates none.
    update_ipv6_addrs(table, listings.ipv6);
    return table;
}

IpSettings vmw_get_ip(std::string_view name, const std::vector<ipTable_t>& table)
{
    IpSettings settings;
    bool found = false;
    for (const ipTable_t& entry : table) {
        if (std::ranges::count(entry.uplinks, name) == 0)
            continue;
        // Only the IpSettings part of the entry is copied: address, IPv6 text and DHCP flag. Later
        // interfaces add to the IPv6 text alone.
        if (!found)
            settings = entry;
        else if (settings.MapIPV6Address.size() <= open_ipv6_text)
            append_ipv6(settings.MapIPV6Address, " " + entry.MapIPV6Address);
        found = true;
    }
    // Set when there are interfaces but none uses this NIC. With no interfaces at all the text
    // stays empty.
    if (!found && !table.empty())
        settings.MapIPV6Address = "N/A";
    return settings;
}

std::vector<ipRouteTable_t> parse_routes(std::string_view listing,
                                         const std::vector<ipTable_t>& interfaces)
{
    std::vector<ipRouteTable_t> routes;
    for (const std::string_view row : table_rows(listing))
        routes.push_back(parse_route(row, interfaces));
    return routes;
}
