/*
 * Serves MIB-II's address and route tables from the NIC model. Each table is registered with a
 * load function, a 60 s cache and a list of columns bound either to row fields or to constants. A
 * load copies the model's entries into rows and adds the interface index, which it looks up by
 * uplink name.
 */
#include "common/mib/table.h"
#include "qvrNic/data_access/model.h"
#include "qvrNic/tables.h"

namespace {

constexpr int unused_metric = -1;
constexpr int other = 1;

// An interface's address on one of its uplinks.
struct AddressRow : ipTable_t {
    int ipAddressIfIndex = 0;
};

struct RouteRow : ipRouteTable_t {
    int routeIfIndex = 0;
};

// Shared by the registration functions and ipAdEntAddr, which takes its column name from the
// address table.
struct State {
    mib::Table<AddressRow> addresses;
    mib::Table<RouteRow> routes;
} state;

// An address gets one row for each of its uplinks: with two uplinks it appears twice under
// different interface indexes, and with none it does not appear. The key is the row count plus
// one, so an empty container starts at 1.
void netsnmp_arch_ipAddress_container_load(mib::Rows<AddressRow>& rows)
{
    const qvrNic_t& model = pstrGetNicMibVariables();
    for (const ipTable_t& entry : model.pIpTable)
        for (const std::string& uplink : entry.uplinks)
            rows.emplace(mib::index(rows.size() + 1), AddressRow{entry, model.ifIndex(uplink)});
}

// A route has a single uplink, so here each model entry gives exactly one row.
void netsnmp_arch_ipRoute_container_load(mib::Rows<RouteRow>& rows)
{
    const qvrNic_t& model = pstrGetNicMibVariables();
    for (const ipRouteTable_t& route : model.pIpRouteTable)
        rows.emplace(mib::index(rows.size() + 1), RouteRow{route, model.ifIndex(route.uplink)});
}

} // namespace

void initialize_table_ipAddressTable()
{
    using Row = AddressRow;
    state.addresses.serve({
        .name = "ipAddressTable",
        .oid = mib::mib2({4, 20}),
        .cache = {60s, mib::cache::on_demand},
        .load = netsnmp_arch_ipAddress_container_load,
        .columns =
            {
                {1, mib::ip_address(&Row::ipAddress)},
                {2, mib::integer(&Row::ipAddressIfIndex)},
                {3, mib::ip_address(&Row::netMask)},
                {4, mib::integer(&Row::bcastAddr)},
                {5, mib::integer(&Row::reasmMaxSz)},
            },
    });
}

void initialize_table_ipRouteTable()
{
    using Row = RouteRow;
    // Chosen once, at registration, and not looked at again when the rows are loaded.
    const int routeMetric1 = os_type().isVMwareClassic ? 0 : unused_metric;
    state.routes.serve({
        .name = "ipRouteTable",
        .oid = mib::mib2({4, 21}),
        .cache = {60s, mib::cache::preload},
        .load = netsnmp_arch_ipRoute_container_load,
        .columns =
            {
                {1, mib::ip_address(&Row::routeDest)},
                {2, mib::integer(&Row::routeIfIndex)},
                {3, mib::integer(routeMetric1)},
                {4, mib::integer(unused_metric)}, // ipRouteMetric2
                {5, mib::integer(unused_metric)}, // ipRouteMetric3
                {6, mib::integer(unused_metric)}, // ipRouteMetric4
                {7, mib::ip_address(&Row::routeNextHop)},
                {8, mib::integer(other)}, // ipRouteType
                {9, mib::integer(other)}, // ipRouteProto
                {10, mib::integer(0)},    // ipRouteAge
                {11, mib::ip_address(&Row::routeMask)},
                {12, mib::integer(unused_metric)}, // ipRouteMetric5
            },
    });
}

mib::Oid ipAdEntAddr(const Ipv4Address& address)
{
    return state.addresses.name_of(1, mib::index(address[0], address[1], address[2], address[3]));
}
