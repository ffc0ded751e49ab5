/*
 * Feeds hand-written listings, PCI functions and byte buffers to the parsers and tables behind the
 * NIC data, and queries the drivers of a simulated host. The parser tests turn text into values
 * without touching that host; the driver tests call init_osType, set a driver's state with
 * host::set and compare what the queries return. Much of the input is cut short or out of range,
 * and the result is then a zero, an empty value or an unknown status.
 */
#include "common/util/text.h"
#include "qvrNic/data_access/adapter_load.h"
#include "qvrNic/data_access/legacy_driver.h"
#include "qvrNic/data_access/native_driver.h"
#include "support/host.h"

#include <gmock/gmock.h>

#include <tuple>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::string heading = "Name\n----\n";

PCIDevice function(int bus, int number, int vendor, int subsystem = 0)
{
    PCIDevice device;
    device.busNum = bus;
    device.functionNum = number;
    device.vendorID = vendor;
    device.subsystemID = subsystem;
    return device;
}

TEST(NicPortMap, NumbersTheNetworkFunctionsOfEachDevice)
{
    // The port is a count within the device, not the function number: 4.2 is port 2 and 6.1 is
    // port 1. Function 4.2 has no subsystem ID and takes 0x1234 from 4.0. Bus 5, with another
    // vendor, and bus 6, with no function 0, keep their 0.
    const PortMap map({function(4, 0, 0x8086, 0x1234), function(4, 2, 0x8086),
                       function(5, 0, 0x7A01, 0x1234), function(5, 1, 0x7A01),
                       function(6, 1, 0x8086, 0x1234), function(6, 2, 0x8086)});
    std::vector<std::string> ports;
    for (const ethDevSt& entry : map.get_eth_device_table())
        ports.push_back(text::format("%d %x", entry.port(), entry.pciInfo.subsystemID));
    EXPECT_THAT(ports, ElementsAre("1 1234", "2 1234", "1 1234", "2 0", "1 1234", "2 0"));
    EXPECT_EQ(map.find({4, 0, 1}), nullptr);

    for (const char* address : {"0000:af:1c.2", "af:1c.2"})
        EXPECT_EQ(getBusDevFunc(address), (BusDevFunc{0xAF, 0x1C, 2})) << address;
    for (const char* address : {"", "Pseudo", "0:0:04:00.1", "04:00", "04:fffffffff.1"})
        EXPECT_EQ(getBusDevFunc(address), std::nullopt) << address;
}

TEST(NicPortMap, PortsThatShareAFunctionAreNumberedInListOrder)
{
    init_osType();
    const PortMap map({function(4, 0, 0x15B3)});
    std::vector<qvrNicIfPhysical_t> adapters(2);
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        adapters[i].InterfaceName = "vmnic" + std::to_string(i + 2);
        adapters[i].busdevfuncStr = "0000:04:00.0";
        adapters[i].native = true;
        host::set("nic/" + adapters[i].InterfaceName, "driver", "nmlx4_en");
        // Each adapter is loaded with those before it, and its port is one more than the number of
        // them on the same function: an empty span gives 1, a span of one gives 2.
        ASSERT_TRUE(load_adapter(adapters[i], std::span(adapters).first(i), map));
        EXPECT_EQ(adapters[i].AdapterPort, i + 1);
    }
}

TEST(NicDriver, SpeedsAreWholeAndUnknownOnesAreZero)
{
    init_osType();
    // 100000 does not fit 16 bits; its low half alone would read 34464. 65535 and -1 are all ones
    // in 16 and 32 bits, and both count as unknown.
    for (const auto& [reported, served] :
         {std::pair{100000, 100000u}, {65535, 0u}, {-1, 0u}, {2500, 2500u}}) {
        host::set("nic/vmnic0", "speed", reported);
        host::set("nic/vmnic2", "speed", reported);
        EXPECT_EQ(get_ethtool_info("vmnic0").value().link_speed, served);
        EXPECT_EQ(get_ethtool_info_native_common("vmnic2", "").value().link_speed, served);
    }
}

TEST(NicDriver, ALegacyDriverNeedNotKnowEveryCommand)
{
    init_osType();
    host::set("nic/vmnic0", "unsupported", "1 32 29"); // settings, permanent address, statistics
    const ethtool_info info = get_ethtool_info("vmnic0").value();
    EXPECT_EQ(info.link_speed, 0u);
    // The link does not depend on the three refused commands, so it is still read while the speed
    // falls back to 0.
    EXPECT_EQ(info.link_status, link_status_t::link_up);
    EXPECT_THAT(info.perm_addr, ElementsAre(0x02, 0x5A, 0x56, 0xFF, 0x00, 0xA0));
    EXPECT_EQ(vmw_get_stat_values("vmnic0", info.n_stats).AdapterGoodReceives, 0u);
    EXPECT_EQ(vmw_get_stat_values("vmnic1", UINT32_MAX).AdapterGoodReceives, 0u);
}

TEST(NicDriver, TheLastStatisticWinsUnlessTheCounterIsASum)
{
    Bytes names;
    Bytes values;
    std::uint64_t value = 1;
    for (std::string name : {"rx_frame_errors", "rx_fcs_errors", "rx_mcast", "rx_bcast", "rx bytes",
                             "rx_packets", "", "rx_packets_phy"}) {
        // Names are fixed fields of 32 bytes, padded with zeros, and go with the value at the same
        // position. The unnamed entry therefore uses up 7, and rx_packets_phy gets 8, which must
        // not replace the 6 of rx_packets.
        name.resize(32);
        bytes::append(names, bytes::of_text(name));
        bytes::append(values, bytes::of(value++));
    }
    const nic_stats_t stats = decode_statistics(names, values);
    EXPECT_EQ(stats.AdapterFCSErrors, 2u);
    EXPECT_EQ(stats.AdapterInNUCastPackets, 3u + 4u);
    EXPECT_EQ(stats.AdapterInOctets, 5u);
    EXPECT_EQ(stats.AdapterInUCastPackets, 6u); // no count of its own
    EXPECT_EQ(stats.AdapterOutDiscards, 0u);
}

TEST(NicListings, TheNicListOfEsxi5AndOnesThatAreNone)
{
    // vmnic10 stands before vmnic1, so a match by prefix would give vmnic1 the MTU 9000. The blank
    // last line makes no adapter.
    const std::string list =
        heading + "vmnic10 0000:02:00.0 igb Up 1000 Full 0:0:0:0:0:1 9000 A\n" + "vmnic1\n\n";
    EXPECT_EQ(parse_mtu(list, "vmnic10", EsxiRelease::later_5), 9000);
    EXPECT_EQ(parse_mtu(list, "vmnic1", EsxiRelease::later_5), 0);
    ASSERT_EQ(parse_nic_list(list).size(), 2u);
    EXPECT_EQ(parse_nic_list(list)[1].busdevfuncStr, "");
    // Three lines, so that skipping two as a heading would still leave one to be mistaken for an
    // adapter.
    EXPECT_THAT(parse_nic_list("Errors:\nCannot connect\nTry again later\n"), IsEmpty());
}

TEST(NicListings, TheLinkOfANicAsTheListShowsIt)
{
    const std::string list =
        heading + "vmnic0  0000:02:00.0  igb  Up  Up    1000 Full 02:5a:56:00:00:a0 1500 A\n" +
        "vmnic1  0000:02:00.1  igb  Up  Down     0 Half 02:5a:56:00:00:a1 1500 A\n" +
        "vmnic2  0000:12:00.0  ixgben\n";
    const std::string esxi5_list =
        heading + "vmnic0 0000:02:00.0 igb Down 0 Half 0:0:0:0:0:1 9000 A\n";
    // The release picks the column: a v6 list has two status words and the link is the second, so
    // "Up Down" is down, while the later_5 list has a single one.
    for (const auto& [listing, name, release, status] : {
             std::tuple{list, "vmnic0", EsxiRelease::v6, link_status_t::link_up},
             {list, "vmnic1", EsxiRelease::v6, link_status_t::link_down},
             // A line cut short, and a NIC that the list does not name.
             {list, "vmnic2", EsxiRelease::v6, link_status_t::link_unknown},
             {list, "vmnic3", EsxiRelease::v6, link_status_t::link_unknown},
             {esxi5_list, "vmnic0", EsxiRelease::later_5, link_status_t::link_down},
             // The speed is no link status.
             {esxi5_list, "vmnic0", EsxiRelease::v6, link_status_t::link_unknown},
             {std::string("Errors:\nCannot connect\n"), "vmnic0", EsxiRelease::v6,
              link_status_t::link_unknown},
         })
        EXPECT_EQ(parse_link_status(listing, name, release), status) << name << ": " << listing;
}

TEST(NicListings, InterfacesFindTheirUplinksAndShareThem)
{
    const std::string ipv4 = heading + "vmk0 10.0.0.5 255.0.0.0 10.255.255.255 STATIC\n" +
                             "vmk1 10.0.0.6 255.0.0.0 10.255.255.254 DHCP\nvmk2\nvmk3\n";
    std::string ipv6 = heading + "vmk0 ::5 64 DHCP\nvmk1 ::6 64 STATIC\nvmk9 ::9 64 STATIC\n";
    // An address has 39 characters, so six joined by spaces take 239 and seven would take 279. Six
    // are expected to remain.
    for (int i = 0; i < 7; ++i)
        ipv6 += "vmk2 2001:0db8:1111:2222:3333:4444:5555:666" + std::to_string(i) + " 64 STATIC\n";
    // Uplinks are found by following an interface to its portset and that name to a virtual
    // switch: vmk1 leads to Lab B and its two NICs, without the empty item between the commas.
    // vmk2 has no portset and Lab A has no uplinks, so both lists end up empty. vmk9 is not among
    // the interfaces and gets no entry.
    const auto table = parse_ip_table({
        .ipv4 = ipv4,
        .ipv6 = ipv6,
        .interfaces = "vmk0\n Name: vmk0\n Portset: Lab B\nvmk1\n Name: vmk1\n Portset: Lab B\n"
                      "vmk2\n Name: vmk2\nvmk3\n Name: vmk3\n Portset: Lab A\n",
        .vswitches = "Lab A\n Name: Lab A\n Uplinks: \n"
                     "Lab B\n Name: Lab B\n MTU: 9000\n Uplinks: vmnic1, , vmnic0\n",
    });
    ASSERT_EQ(table.size(), 4u);
    EXPECT_THAT(table[1].uplinks, ElementsAre("vmnic1", "vmnic0"));
    EXPECT_EQ(table[1].bcastAddr, 0);
    EXPECT_THAT(table[2].ipAddress, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(table[2].uplinks, IsEmpty());
    EXPECT_EQ(text::words(table[2].MapIPV6Address).size(), 6u);
    EXPECT_THAT(table[3].uplinks, IsEmpty());
    EXPECT_EQ(table[3].reasmMaxSz, 0);

    // vmk0 and vmk1 both use vmnic0. The IPv4 address is that of the first, the IPv6 addresses of
    // both are joined, and the static vmk1 does not clear the DHCP flag that vmk0 brings.
    const IpSettings shared = vmw_get_ip("vmnic0", table);
    EXPECT_THAT(shared.ipAddress, ElementsAre(10, 0, 0, 5));
    EXPECT_EQ(shared.MapIPV6Address, "::5 ::6");
    EXPECT_TRUE(shared.ipv6_dhcp);
}

} // namespace
