/*
 * Asks a native driver about its NIC through the management library and fills the same types as
 * the legacy queries. Each request goes through call(), which takes a command, the NIC's name and
 * a structure for the answer. Details and link state both come from get_properties(), which needs
 * two calls, while statistics need one and no count beforehand.
 */
#include "qvrNic/data_access/native_driver.h"

#include "common/util/bytes.h"
#include "common/util/text.h"
#include "platform/nicmgmt.h"

namespace {

// No driver comes near; a larger count is garbage, and would size our buffers.
constexpr std::uint64_t max_list_length = 1024;

// Takes the name by value because the library gets a writable buffer of fixed length; resize()
// pads it with null characters or cuts it.
bool call(NicMgmtCommand command, std::string name, void* result)
{
    name.resize(NICMGMT_NAME_LENGTH);
    return NicMgmtCall(command, name.data(), result) == 0;
}

// The properties come only with room for three lists, which are of no use to us. The first call
// learns how long they are.
std::optional<NicMgmtProperties> get_properties(const std::string& name)
{
    NicMgmtProperties properties{};
    std::array<std::vector<NicMgmtName>, 3> room;
    const auto ask = [&] {
        auto names = room.begin();
        for (NicMgmtNameList* list : {&properties.supportedPortsInfo, &properties.advLinkModesInfo,
                                      &properties.wakeOnOptionsInfo}) {
            // Read before the list is overwritten below. It is 0 in the first round, which offers
            // room for one name; a reported 5 then gives room for 5, and 5000 is held to 1024.
            const std::uint64_t wanted = list->numFilled;
            names->resize(std::clamp<std::uint64_t>(wanted, 1, max_list_length));
            *list = {names->size(), names->data()};
            ++names;
        }
        return call(NICMGMT_GET_PROPERTIES, name, &properties);
    };
    // Its result is ignored, as it may fail just for want of room. Only the second call decides.
    ask();
    // The lists' memory ends with this function, so callers may use only the other fields.
    return ask() ? std::optional(properties) : std::nullopt;
}

link_status_t link_status(const NicMgmtProperties& properties)
{
    const bool up = text::contains_ignoring_case(bytes::text(properties.linkStatus), "Up");
    return up ? link_status_t::link_up : link_status_t::link_down;
}

// The library counts no unicast packets: they are the rest.
std::uint64_t unicast(std::uint64_t packets, std::uint64_t non_unicast)
{
    // 100 packets with 30 non-unicast leave 70. With 20 and 30 the result is 0, where a plain
    // subtraction would wrap to a huge number.
    return packets - std::min(packets, non_unicast);
}

} // namespace

std::optional<ethtool_info> get_ethtool_info_native_common(const std::string& name,
                                                           const std::string& pci_address)
{
    ethtool_info info;
    info.pbus_info = pci_address;
    // A failure here only leaves the driver's name and firmware version empty; without the
    // properties there is no result at all.
    if (NicMgmtDriverInfo driver{}; call(NICMGMT_GET_DRIVER_INFO, name, &driver)) {
        info.pdriver_name = bytes::text(driver.driverName);
        info.pfirmware_version = bytes::text(driver.fwVersion);
    }

    const auto properties = get_properties(name);
    if (!properties)
        return std::nullopt;
    info.link_speed = known_speed(properties->linkSpeed);
    info.full_duplex = text::contains_ignoring_case(bytes::text(properties->duplexSetting), "Full");
    info.perm_addr = parse_mac_address(bytes::text(properties->macAddress));
    info.link_status = link_status(*properties);
    return info;
}

link_status_t get_phys_link_status_native_common(const std::string& name)
{
    const auto properties = get_properties(name);
    return properties ? link_status(*properties) : link_status_t::link_unknown;
}

nic_stats_t vmw_get_stat_values_native_common(const std::string& name)
{
    NicMgmtStats driver{};
    if (!call(NICMGMT_GET_STATS, name, &driver))
        return {};
    const std::uint64_t non_unicast_in = driver.multicastPktsRx + driver.broadcastPktsRx;
    const std::uint64_t non_unicast_out = driver.multicastPktsTx + driver.broadcastPktsTx;

    // Counters that are not assigned below, such as AdapterFCSErrors and those for collisions,
    // stay 0.
    nic_stats_t stats;
    stats.AdapterInOctets = driver.bytesRx;
    stats.AdapterOutOctets = driver.bytesTx;
    stats.AdapterGoodTransmits = driver.packetsTx;
    stats.AdapterGoodReceives = driver.packetsRx;
    stats.AdapterAlignmentErrors = driver.rxFrameErrors;
    stats.AdapterInternalMacReceiveErrors = driver.errorsRx;
    stats.AdapterInternalMacTransmitErrors = driver.errorsTx;
    stats.AdapterFrameTooLongs = driver.rxLengthErrors;
    // Subtracted in 64 bits and cut to 32 only on storing. 4294967306 packets less 20 give
    // 4294967286; cut first, the total would be 10 and the result 0.
    stats.AdapterInUCastPackets = unicast(driver.packetsRx, non_unicast_in);
    stats.AdapterInNUCastPackets = non_unicast_in;
    stats.AdapterOutUCastPackets = unicast(driver.packetsTx, non_unicast_out);
    stats.AdapterOutNUCastPackets = non_unicast_out;
    stats.AdapterInDiscards = driver.droppedRx;
    stats.AdapterOutDiscards = driver.droppedTx;
    return stats;
}
