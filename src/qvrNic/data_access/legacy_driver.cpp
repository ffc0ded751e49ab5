/*
 * Asks a legacy driver about its NIC by ioctl and turns the answers into the common driver types.
 * Requests pass through ask(), either directly or wrapped by ethtool() for fixed records and
 * ethtool_array() for those that end in an array. A failed request is told by an empty optional
 * with the reason in errno, which callers read before they make another call. Statistics take two
 * requests, one for names and one for values, which decode_statistics() pairs by position and
 * count() sorts into our counters by name.
 */
#include "qvrNic/data_access/legacy_driver.h"

#include "common/mib/log.h"
#include "common/util/host.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// No driver comes near; a larger count is garbage, and would size our buffers.
constexpr std::uint32_t max_statistics = 8192;

// Drivers name their statistics as they please.
struct CounterSource {
    // With last_wins the names are alternatives for one figure, and a later match replaces an
    // earlier one. With sum they are parts of it: rx_broadcast 5 and rx_multicast 7 make 12 in
    // AdapterInNUCastPackets.
    enum Store { last_wins, sum };

    std::uint32_t nic_stats_t::*counter;
    Store store;
    // Slots that a table row does not fill stay empty views.
    std::array<std::string_view, 6> names;
};

constexpr auto last_wins = CounterSource::last_wins;
constexpr auto sum = CounterSource::sum;
using Stats = nic_stats_t;

constexpr CounterSource counter_sources[] = {
    {&Stats::AdapterInOctets, last_wins, {"rx_bytes", "rx_octets", "rx bytes"}},
    {&Stats::AdapterOutOctets, last_wins, {"tx_bytes", "tx_octets", "tx bytes"}},
    {&Stats::AdapterGoodReceives, last_wins, {"rx_packets", "rx_64_byte_packets"}},
    {&Stats::AdapterGoodTransmits, last_wins, {"tx_packets", "tx_64_byte_packets"}},
    {&Stats::AdapterAlignmentErrors, last_wins, {"rx_align_errors"}},
    {&Stats::AdapterDeferredTransmissions, last_wins, {"tx_deferred"}},
    {&Stats::AdapterExcessiveCollisions,
     last_wins,
     {"tx_excess_collisions", "tx_excessive_collisions"}},
    {&Stats::AdapterFCSErrors, last_wins, {"rx_fcs_errors", "rx_frame_errors"}},
    {&Stats::AdapterInternalMacReceiveErrors,
     last_wins,
     {"rx_mac_ctrl_frames", "rx_mac_ctrl_rcvd", "rx_errors"}},
    {&Stats::AdapterInternalMacTransmitErrors, last_wins, {"tx_errors", "tx_mac_errors"}},
    {&Stats::AdapterLateCollisions, last_wins, {"tx_late_collisions"}},
    {&Stats::AdapterMultipleCollisionFrames,
     last_wins,
     {"tx_multi_collisions", "tx_mult_collisions", "tx_multi_coll_ok"}},
    {&Stats::AdapterSingleCollisionFrames,
     last_wins,
     {"tx_single_collisions", "tx_single_coll_ok"}},
    {&Stats::AdapterCarrierSenseErrors, last_wins, {"tx_carrier_errors"}},
    {&Stats::AdapterFrameTooLongs, sum, {"rx_long_length_errors", "rx_length_errors"}},
    {&Stats::AdapterInUCastPackets, last_wins, {"rx_ucast_packets", "rx_ucast"}},
    {&Stats::AdapterOutUCastPackets, last_wins, {"tx_ucast_packets", "tx_ucast"}},
    {&Stats::AdapterInNUCastPackets,
     sum,
     {"rx_broadcast", "rx_bcast", "rx_bcast_packets", "rx_multicast", "rx_mcast",
      "rx_mcast_packets"}},
    {&Stats::AdapterOutNUCastPackets,
     sum,
     {"tx_broadcast", "tx_bcast", "tx_bcast_packets", "tx_multicast", "tx_mcast",
      "tx_mcast_packets"}},
    {&Stats::AdapterInDiscards, sum, {"rx_ftq_discards", "rx_discards", "rx_fw_discards"}},
    {&Stats::AdapterOutDiscards, sum, {"tx_dropped"}},
};

void count(nic_stats_t& stats, std::string_view name, std::uint32_t value)
{
    // An empty name would equal the unfilled slots of the table and so land in nearly every
    // counter.
    if (name.empty())
        return;
    for (const CounterSource& source : counter_sources)
        if (std::ranges::count(source.names, name) > 0)
            stats.*source.counter = source.store == sum ? stats.*source.counter + value : value;
}

Fd open_or_log(const std::string& name, const char* caller)
{
    Fd device = openSocket(name, SOCK_DGRAM, 0);
    if (!device)
        mib::log_error("ERROR: %s(): could not open socket for %s, (errno=%d)\n", caller,
                       name.c_str(), errno);
    return device;
}

// A failure leaves its reason in errno.
std::optional<ifreq> ask(const Fd& device, const std::string& name, unsigned long request,
                         void* data = nullptr)
{
    // The answer comes back in this same record. Flags, map and hardware address share a union
    // with ifr_data, so they overwrite the pointer, which plain interface requests leave null.
    ifreq record{};
    bytes::store(record.ifr_name, name);
    record.ifr_data = static_cast<char*>(data);
    if (::ioctl(device.get(), request, &record) < 0)
        return std::nullopt;
    return record;
}

template <class Record>
std::optional<Record> ethtool(const Fd& device, const std::string& name, std::uint32_t command)
{
    // The driver writes through the pointer into this local record, so it is copied into the
    // result only after ask() has succeeded.
    Record record{};
    record.cmd = command;
    return ask(device, name, SIOCETHTOOL, &record) ? std::optional(record) : std::nullopt;
}

// For the commands that answer with an array. Their head ends in the number of elements: those that
// there is room for on the way in, those that were written on the way out.
std::optional<Bytes> ethtool_array(const Fd& device, const std::string& name,
                                   std::initializer_list<std::uint32_t> head,
                                   std::size_t element_size)
{
    // For 10 statistics names the head is three words, 12 bytes, and the elements are 32 bytes
    // each, so the buffer has 12 + 320 = 332 bytes.
    Bytes record;
    for (const std::uint32_t word : head)
        bytes::append(record, bytes::of(word));
    const std::size_t array_offset = record.size();
    // Reads the count from the record each time it is called: before the request that is the room
    // offered, afterwards the number the driver wrote. Keeping the first result would return
    // unwritten elements when the driver has fewer.
    const auto array_size = [&] {
        return element_size *
               bytes::read<std::uint32_t>(record, array_offset - sizeof(std::uint32_t));
    };

    record.resize(array_offset + array_size());
    if (!ask(device, name, SIOCETHTOOL, record.data()))
        return std::nullopt;
    return bytes::copy(bytes::slice(record, array_offset, array_size()));
}

link_status_t link_status(const Fd& device, const std::string& name)
{
    const auto link = ethtool<ethtool_value>(device, name, ETHTOOL_GLINK);
    // No answer is kept apart from a link that is down.
    if (!link)
        return link_status_t::link_unknown;
    return link->data ? link_status_t::link_up : link_status_t::link_down;
}

MacAddress permanent_address(const Fd& device, const std::string& name)
{
    if (const auto address = ethtool_array(device, name, {ETHTOOL_GPERMADDR, ETH_ALEN}, 1))
        return bytes::read<MacAddress>(*address);
    // Only a driver that does not know the command leads on to the address in use now. After
    // another failure the result is all zeros, so that a current address, which can be changed,
    // does not pass for the permanent one.
    if (errno != EOPNOTSUPP)
        return {};
    const auto current = ask(device, name, SIOCGIFHWADDR);
    return current ? bytes::read<MacAddress>(bytes::of(current->ifr_hwaddr.sa_data)) : MacAddress{};
}

} // namespace

Fd openSocket(const std::string& name, int type, int protocol)
{
    // The device node belongs to one NIC, and type and protocol play no part there. A socket is
    // tied to none, so each request names its NIC in the ifreq.
    if (os_type().isVMwareHypervisor)
        return Fd::open("/dev/" + name, O_RDWR);
    return Fd(::socket(AF_INET, type | SOCK_CLOEXEC, protocol));
}

std::optional<ethtool_info> get_ethtool_info(const std::string& name)
{
    const Fd device = open_or_log(name, "get_ethtool_info");
    if (!device)
        return std::nullopt;
    // Without the driver's identity the whole query fails, while a missing link state or permanent
    // address only leaves that field at unknown or zero.
    const auto driver = ethtool<ethtool_drvinfo>(device, name, ETHTOOL_GDRVINFO);
    if (!driver)
        return std::nullopt;

    ethtool_info info;
    info.pdriver_name = bytes::text(driver->driver);
    info.pfirmware_version = bytes::text(driver->fw_version);
    info.pbus_info = bytes::text(driver->bus_info);
    info.n_stats = driver->n_stats;
    info.link_status = link_status(device, name);

    if (const auto settings = ethtool<ethtool_cmd>(device, name, ETHTOOL_GSET)) {
        info.autoneg = settings->autoneg == AUTONEG_ENABLE;
        info.full_duplex = settings->duplex == DUPLEX_FULL;
        // The speed comes in two 16-bit halves: 1 and 34464 make 65536 + 34464 = 100000 Mbit/s.
        // The upper half is widened before the shift because all ones there would not fit a signed
        // int.
        info.link_speed = known_speed(std::uint32_t{settings->speed_hi} << 16 | settings->speed);
    } else if (errno != EOPNOTSUPP) {
        // A driver without this command still gives a result, with speed 0 and both flags false.
        // Any other error drops the whole answer.
        return std::nullopt;
    }
    info.perm_addr = permanent_address(device, name);
    return info;
}

link_status_t get_phys_link_status(const std::string& name)
{
    const Fd device = open_or_log(name, "get_phys_link_status");
    return device ? link_status(device, name) : link_status_t::link_unknown;
}

nic_stats_t vmw_get_stat_values(const std::string& name, std::uint32_t n_stats)
{
    const Fd device = openSocket(name, SOCK_DGRAM, 0);
    // The count sizes both buffers below, so it is checked before either request. It is the
    // n_stats that get_ethtool_info() reports.
    if (!device || n_stats > max_statistics)
        return {};
    const auto names =
        ethtool_array(device, name, {ETHTOOL_GSTRINGS, ETH_SS_STATS, n_stats}, ETH_GSTRING_LEN);
    if (!names)
        return {};
    // Asks for the same count as the names did, since entry i of one array belongs to entry i of
    // the other.
    const auto values =
        ethtool_array(device, name, {ETHTOOL_GSTATS, n_stats}, sizeof(std::uint64_t));
    return values ? decode_statistics(*names, *values) : nic_stats_t{};
}

nic_stats_t decode_statistics(ByteView names, ByteView values)
{
    nic_stats_t stats;
    // The shorter array sets the limit: 320 bytes of names are 10, 72 bytes of values are 9, so 9
    // pairs are read.
    const std::size_t total =
        std::min(names.size() / ETH_GSTRING_LEN, values.size() / sizeof(std::uint64_t));
    for (std::size_t i = 0; i < total; ++i)
        count(stats, bytes::text(bytes::slice(names, i * ETH_GSTRING_LEN, ETH_GSTRING_LEN)),
              bytes::read<std::uint32_t>(values, i * sizeof(std::uint64_t)));

    // Not every driver counts unicast packets apart.
    if (stats.AdapterInUCastPackets == 0)
        stats.AdapterInUCastPackets = stats.AdapterGoodReceives;
    // The fallbacks have to wait for the loop's end, because a driver may list its packet totals
    // after its unicast counts.
    if (stats.AdapterOutUCastPackets == 0)
        stats.AdapterOutUCastPackets = stats.AdapterGoodTransmits;
    return stats;
}

std::optional<ifmap> get_interface_map(const Fd& socket, const std::string& name)
{
    const auto answer = ask(socket, name, SIOCGIFMAP);
    return answer ? std::optional(answer->ifr_map) : std::nullopt;
}

std::optional<unsigned short> get_logical_interface_status(const std::string& name)
{
    // The temporary descriptor lives until the end of this statement, so it is still open during
    // the request and closed right after it.
    const auto answer = ask(openSocket(name, SOCK_DGRAM, 0), name, SIOCGIFFLAGS);
    if (!answer)
        return std::nullopt;
    return answer->ifr_flags;
}
