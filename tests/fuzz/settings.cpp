// The host SNMP agent's settings in XML, as the entity MIB and the reverse mode read them, with the
// trap destinations in them, and the interface listing that gives the host's address.
#include "entityMIB/data_access/host_agent.h"
#include "fuzz/input.h"
#include "woxd/reverse/host_agent.h"
#include "woxd/snmp/address.h"

#include <netdb.h>

// Host names are not looked up: the fuzzer stays off the network.
extern "C" int getaddrinfo(const char*, const char*, const addrinfo*, addrinfo**)
{
    return EAI_NONAME;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view listing = fuzz::text(data, size);
    for (const bool with_settings : {false, true}) {
        entmiblog_str agent;
        read_host_agent(listing, with_settings, agent);
    }
    // A trap destination becomes the address that the trap is sent to.
    for (const std::string& destination : parse_snmp_xml(listing).trapTargets) {
        const travine::GenAddress address(destination);
        address.udp();
        address.get_printable();
    }
    travine::GenAddress(bytes::of_text(listing));
    parse_host_ipaddress(listing);
    return 0;
}
