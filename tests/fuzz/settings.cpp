// The host SNMP agent's settings in XML, as the entity MIB and the reverse mode read them, and the
// interface listing that gives the host's address.
#include "entityMIB/data_access/host_agent.h"
#include "fuzz/input.h"
#include "woxd/reverse/host_agent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view listing = fuzz::text(data, size);
    for (const bool with_settings : {false, true}) {
        entmiblog_str agent;
        read_host_agent(listing, with_settings, agent);
    }
    parse_snmp_xml(listing);
    parse_host_ipaddress(listing);
    return 0;
}
