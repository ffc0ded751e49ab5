// What the reverse proxy takes from the host: its SNMP agent's settings and its own address.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HostAgent {
    bool snmp_enabled = false;
    std::vector<std::string> trapTargets; // at most three; none while the agent is disabled
};

HostAgent parse_snmp_xml(std::string_view xml);
HostAgent snmpEnabled();

// The IPv4 address of vmk0 in the host's interface listing; empty when there is none.
std::string parse_host_ipaddress(std::string_view listing);
// Has the host write that listing afresh.
void list_host_ipaddresses();
std::string get_host_ipaddress();
