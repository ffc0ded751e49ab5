#include "woxd/reverse/host_agent.h"

#include "common/util/files.h"
#include "common/util/shell.h"
#include "common/util/text.h"
#include "woxd/log.h"

namespace {

constexpr const char* snmp_xml = "/etc/vmware/snmp.xml";
constexpr const char* ipv4_listing = "/opt/yvk/ipv4.txt";
constexpr std::size_t max_destinations = 3;

} // namespace

HostAgent parse_snmp_xml(std::string_view xml)
{
    HostAgent agent;
    agent.snmp_enabled = text::contains(xml, "<enable>true");
    if (!agent.snmp_enabled)
        return agent;

    // "host@port community;host@port community". Only the hosts are used.
    for (const std::string_view line : text::lines(xml))
        for (std::string_view entries = text::between(line, "<targets>", "</targets>").value_or("");
             text::contains(entries, "@") && agent.trapTargets.size() < max_destinations;
             entries = text::after(text::after(entries, "@"), ";"))
            agent.trapTargets.emplace_back(text::before(entries, "@"));
    return agent;
}

HostAgent snmpEnabled()
{
    reverse_debuglog("snmpEnabled() start\n");
    return parse_snmp_xml(files::read(snmp_xml).value_or(""));
}

std::string parse_host_ipaddress(std::string_view listing)
{
    for (const std::string_view line : text::lines(listing, 2))
        if (text::contains(text::word(line), "vmk0"))
            return std::string(text::word(line, 1));
    return {};
}

// The collector writes the same file; either writer leaves the last whole listing in place.
void list_host_ipaddresses()
{
    if (list_whole("/sbin/localcli network ip interface ipv4 get", ipv4_listing) == -1)
        debuglog("localcli cmd to get network ipv4 address failed.\n");
}

std::string get_host_ipaddress()
{
    if (!files::exists(ipv4_listing)) {
        reverse_debuglog("[%s] DID NOT FIND. \n", ipv4_listing);
        return {};
    }
    reverse_debuglog("[%s] FOUND. \n", ipv4_listing);
    const auto listing = files::read(ipv4_listing);
    if (!listing) {
        reverse_debuglog("get_host_ipaddress(): Unable to open %s\n", ipv4_listing);
        return {};
    }
    std::string address = parse_host_ipaddress(*listing);
    if (!address.empty())
        reverse_debuglog("get_host_ipaddress(): Found vmk0! IPaddress is [%s]\n", address.c_str());
    return address;
}
