// The host's own SNMP agent, from the collector's listing: the agent's settings in XML, the output
// of intf-mgmt.py, and the host's version.
#pragma once

#include <string>
#include <string_view>

struct entmiblog_str {
    bool snmpEnabled = false;
    std::string entLogicalDescr;
    std::string entLogicalCommunity;
    std::string entLogicalTAddress;
    bool over_ipv6 = false;
    std::string entLogicalContextEngineID;
};

// Updates `agent`, in which what the listing lacks stays as it is; the settings are looked at only
// `with_settings`. Returns false, having changed nothing, when the listing does not begin as XML
// or its settings end before they tell whether the agent is on.
bool read_host_agent(std::string_view listing, bool with_settings, entmiblog_str& agent);
