#include "common/mib/table.h"
#include "common/util/text.h"
#include "qvrNic/data_access/model.h"
#include "qvrNic/tables.h"

namespace {

using Adapter = qvrNicIfPhysical_t;
using Row = AdapterRow;

constexpr mib::Cache adapter_cache{60s, mib::cache::preload_and_keep_rows};
constexpr std::uint64_t bits_per_megabit = 1'000'000;
constexpr int ethernet_csmacd = 6;

enum class MapStatus { other = 1, ok = 2, failed = 5 };

struct State {
    mib::Table<Row> physical;
    mib::Table<Row> logical;
    mib::Table<Row> interfaces;
} state;

void adapter_container_load(mib::Rows<Row>& rows)
{
    for (const Adapter& adapter : pstrGetNicMibVariables().pIfPhys)
        rows.emplace(adapter_instance(adapter), adapter);
}

ByteView if_number(const Adapter& adapter)
{
    return bytes::of(adapter.AdapterIndex);
}

Condition condition(const Adapter& adapter)
{
    return adapter.link.condition();
}

std::int64_t last_change(const Adapter& adapter)
{
    return adapter.ulLastChanged / 10ms;
}

Duplex duplex(const Adapter& adapter)
{
    return adapter.link.is_up() ? adapter.AdapterDuplexState : Duplex::other;
}

std::string hw_location(const Adapter& adapter)
{
    return adapter.AdapterSlot < 0 ? "" : text::format("Slot %d", adapter.AdapterSlot);
}

std::uint32_t physical_mbps(const Adapter& adapter)
{
    return adapter.link.is_up() ? adapter.AdapterMapSpeedMbps : 0;
}

std::uint32_t logical_mbps(const Adapter& adapter)
{
    return adapter.link.is_up() && adapter.InterfaceName != "lo" ? adapter.logical.MapSpeedMbps : 0;
}

// A speed that does not fit is 0: the column in Mbit/s has it.
template <std::uint32_t mbps(const Adapter&)>
std::uint64_t bits_per_second(const Adapter& adapter)
{
    const std::uint64_t speed = mbps(adapter) * bits_per_megabit;
    return speed <= UINT32_MAX ? speed : 0;
}

// MIB-II caps it instead, and has it whatever the link's state.
std::uint64_t ifSpeed(const Adapter& adapter)
{
    return std::min<std::uint64_t>(adapter.AdapterMapSpeedMbps * bits_per_megabit, UINT32_MAX);
}

OperStatus ifAdminStatus(const Adapter& adapter)
{
    return adapter.link.has_been_up() ? OperStatus::up : OperStatus::down;
}

std::string map_description(const Adapter& adapter)
{
    return "Logical Interface for " + adapter.InterfaceName;
}

// One byte for each member's index; a zero ends the list.
std::string map_members(const Adapter& adapter)
{
    return bytes::text(if_number(adapter).first(1));
}

MapStatus map_status(const Adapter& adapter)
{
    if (condition(adapter) == Condition::failed)
        return MapStatus::failed;
    return adapter.link.is_up() ? MapStatus::ok : MapStatus::other;
}

} // namespace

void initialize_table_qvrNicIfPhysAdapterTable()
{
    state.physical.serve({
        .name = "qvrNicIfPhysAdapterTable",
        .oid = mib::enterprise({18, 2, 3, 1}),
        .cache = adapter_cache,
        .load = adapter_container_load,
        .columns =
            {
                {1, mib::integer(&Adapter::AdapterIndex)},
                {2, mib::octets(&if_number)},
                {3, mib::integer(255)}, // qvrNicIfPhysAdapterRole
                {4, mib::octets(&Adapter::AdapterMACAddress)},
                {5, mib::integer(&Adapter::AdapterSlot)},
                {6, mib::integer(&Adapter::AdapterIoAddr)},
                {7, mib::integer(&Adapter::AdapterIrq)},
                {8, mib::integer(&Adapter::AdapterDma)},
                {9, mib::integer(&Adapter::AdapterMemAddr)},
                {10, mib::integer(&Adapter::AdapterPort)},
                {11, mib::integer(&duplex)},
                {12, mib::integer(&condition)},
                {13, mib::integer(&condition)}, // qvrNicIfPhysAdapterState
                {14, mib::integer(&condition)}, // qvrNicIfPhysAdapterStatus
                {15, mib::integer(&Adapter::AdapterStatsValid)},
                {16, mib::counter(&Adapter::AdapterGoodTransmits)},
                {17, mib::counter(&Adapter::AdapterGoodReceives)},
                {18, mib::counter(&Adapter::AdapterBadTransmits)},
                {19, mib::counter(&Adapter::AdapterBadReceives)},
                {20, mib::counter(&Adapter::AdapterAlignmentErrors)},
                {21, mib::counter(&Adapter::AdapterFCSErrors)},
                {22, mib::counter(&Adapter::AdapterSingleCollisionFrames)},
                {23, mib::counter(&Adapter::AdapterMultipleCollisionFrames)},
                {24, mib::counter(&Adapter::AdapterDeferredTransmissions)},
                {25, mib::counter(&Adapter::AdapterLateCollisions)},
                {26, mib::counter(&Adapter::AdapterExcessiveCollisions)},
                {27, mib::counter(&Adapter::AdapterInternalMacTransmitErrors)},
                {28, mib::counter(&Adapter::AdapterCarrierSenseErrors)},
                {29, mib::counter(&Adapter::AdapterFrameTooLongs)},
                {30, mib::counter(&Adapter::AdapterInternalMacReceiveErrors)},
                {31, mib::octets(&hw_location)},
                {32, mib::octets(&Adapter::AdapterPartNumber)},
                {33, mib::gauge(&bits_per_second<physical_mbps>)},
                {34, mib::integer(&Adapter::AdapterConfiguredSpeedDuplex)},
                {35, mib::integer(-1)}, // qvrNicIfPhysAdapterAggregationGID
                {36, mib::gauge(&physical_mbps)},
                {37, mib::counter(&Adapter::AdapterInOctets)},
                {38, mib::counter(&Adapter::AdapterOutOctets)},
                {39, mib::octets(&Adapter::AdapterName)},
                {40, mib::integer(-1)}, // qvrNicIfPhysAdapterIoBayNo
                {41, mib::octets(&Adapter::AdapterFWVersion)},
                {42, mib::integer(-1)}, // qvrNicIfPhysAdapterVirtualPortNumber
                {43, mib::octets(&Adapter::AdapterHwPciLocation)},
            },
    });
}

void initialize_table_qvrNicIfLogMapTable()
{
    state.logical.serve({
        .name = "qvrNicIfLogMapTable",
        .oid = mib::enterprise({18, 2, 2, 1}),
        .cache = adapter_cache,
        .load = adapter_container_load,
        .columns =
            {
                {1, mib::integer(&Adapter::AdapterIndex)},
                {2, mib::octets(&if_number)},
                {3, mib::octets(&map_description)},
                {4, mib::integer(2)}, // qvrNicIfLogMapGroupType
                {5, mib::integer(1)}, // qvrNicIfLogMapAdapterCount
                // qvrNicIfLogMapAdapterOKCount
                {6, mib::integer([](const Adapter& nic) { return nic.link.is_up(); })},
                {7, mib::octets(&map_members)},
                {8, mib::octets(&Adapter::AdapterMACAddress)},
                {9, mib::integer(2)}, // qvrNicIfLogMapSwitchoverMode
                {10, mib::integer(&condition)},
                {11, mib::integer(&map_status)},
                {12, mib::counter(0)}, // qvrNicIfLogMapNumSwitchovers
                {13, mib::octets("")}, // qvrNicIfLogMapHwLocation
                {14, mib::gauge(&bits_per_second<logical_mbps>)},
                {15, mib::integer(0)}, // qvrNicIfLogMapVlanCount
                {16, mib::octets("")}, // qvrNicIfLogMapVlans
                {17, mib::timeticks(&last_change)},
                {18, mib::integer(0)}, // qvrNicIfLogMapAdvancedTeaming
                {19, mib::gauge(&logical_mbps)},
                {20, mib::octets([](const Adapter& nic) { return nic.logical.MapIPV6Address; })},
                {21, mib::octets(&Adapter::InterfaceName)}, // qvrNicIfLogMapLACNumber
                {22,
                 mib::integer([](const Adapter& nic) { return nic.logical.ipv6_dhcp ? 1 : 2; })},
                {23, mib::octets([](const Adapter& nic) { return nic.logical.MapHwPciLocation; })},
            },
    });
}

void initialize_table_interfaceTable()
{
    state.interfaces.serve({
        .name = "interfaceTable",
        .oid = mib::mib2({2, 2}),
        .cache = adapter_cache,
        .load = adapter_container_load,
        .columns =
            {
                {1, mib::integer(&Adapter::AdapterIndex)},
                {2, mib::octets(&Adapter::AdapterName)},
                {3, mib::integer(ethernet_csmacd)}, // ifType
                {4, mib::integer(&Adapter::AdapterMTU)},
                {5, mib::gauge(&ifSpeed)},
                {6, mib::octets(&Adapter::AdapterMACAddress)},
                {7, mib::integer(&ifAdminStatus)},
                {8, mib::integer([](const Adapter& nic) { return nic.link.status(); })},
                {9, mib::timeticks(&last_change)},
                {10, mib::counter(&Adapter::AdapterInOctets)},
                {11, mib::counter(&Adapter::AdapterInUCastPackets)},
                {12, mib::counter(&Adapter::AdapterInNUCastPackets)},
                {13, mib::counter(&Adapter::AdapterInDiscards)},
                {14, mib::counter(&Adapter::AdapterBadReceives)},
                {15, mib::counter(0)}, // ifInUnknownProtos
                {16, mib::counter(&Adapter::AdapterOutOctets)},
                {17, mib::counter(&Adapter::AdapterOutUCastPackets)},
                {18, mib::counter(&Adapter::AdapterOutNUCastPackets)},
                {19, mib::counter(&Adapter::AdapterOutDiscards)},
                {20, mib::counter(&Adapter::AdapterBadTransmits)},
                {21, mib::gauge(0)}, // ifOutQLen
            },
    });
}

mib::Oid adapter_instance(const qvrNicIfPhysical_t& adapter)
{
    return mib::index(adapter.AdapterIndex);
}

const mib::Table<AdapterRow>& qvrNicIfPhysAdapterTable()
{
    return state.physical;
}

const mib::Table<AdapterRow>& qvrNicIfLogMapTable()
{
    return state.logical;
}
