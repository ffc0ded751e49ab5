// The host's network listings, and the statistics that a legacy driver hands over by name.
#include "fuzz/input.h"
#include "qvrNic/data_access/driver.h"
#include "qvrNic/data_access/legacy_driver.h"
#include "qvrNic/data_access/listings.h"
#include "qvrNic/data_access/port_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [nics, ipv4, ipv6, interfaces, vswitches, routes] = fuzz::texts<6>(data, size);

    const std::vector<ipTable_t> table = parse_ip_table({ipv4, ipv6, interfaces, vswitches});
    for (const nicDev& nic : parse_nic_list(nics)) {
        getBusDevFunc(nic.busdevfuncStr);
        parse_mtu(nics, nic.devName, EsxiRelease::v6);
        parse_mtu(nics, nic.devName, EsxiRelease::v5_0);
        vmw_get_ip(nic.devName, table);
    }
    parse_routes(routes, table);
    parse_mac_address(nics);
    parse_ipv4_address(ipv4);

    const ByteView raw = fuzz::bytes(data, size);
    decode_statistics(bytes::slice(raw, 0, raw.size() / 2), bytes::slice(raw, raw.size() / 2));
    return 0;
}
