// A NIC port and its logical interface, and the rules that turn links into conditions.
#pragma once

#include "common/mib/condition.h"
#include "qvrNic/data_access/driver.h"
#include "qvrNic/data_access/listings.h"
#include "qvrNic/data_access/port_map.h"

#include <chrono>
#include <span>

enum class Duplex { none = 0, other = 1, half = 2, full = 3 };

enum class SpeedDuplex {
    other = 1,
    auto_negotiation = 2,
    half_10 = 3,
    full_10 = 4,
    half_100 = 5,
    full_100 = 6,
    full_1000 = 8,
    full_10000 = 9,
};

SpeedDuplex configured_speed_duplex(const ethtool_info& info);

enum class OperStatus { none = 0, up = 1, down = 2, unknown = 4 };

// What we have seen of a port's link. A port that has never been up may simply have no cable, so it
// has not failed.
class Link {
public:
    void record(link_status_t reading);

    bool has_reading() const { return status_ != OperStatus::none; }
    // Whether a driver has ever answered: a link that has only failed to be read has no state that
    // a change could be judged from.
    bool has_been_read() const { return has_been_up_ || status_ == OperStatus::down; }
    bool is_up() const { return status_ == OperStatus::up; }
    bool has_been_up() const { return has_been_up_; }
    OperStatus status() const { return status_; }
    Condition condition() const;

private:
    OperStatus status_ = OperStatus::none;
    bool has_been_up_ = false;
};

// There is no teaming: each port has one logical interface, under the same index.
struct qvrNicIfLogical_t : IpSettings {
    std::string MapHwPciLocation;
    std::uint32_t MapSpeedMbps = 0;
};

// The values that each load begins anew. They stay like this when the driver does not answer.
struct AdapterDescription {
    std::string AdapterName = "EMPTY";
    std::string AdapterPartNumber = "UNKNOWN";
    std::string AdapterFWVersion;
    BusDevFunc location;
    int AdapterSlot = -1;
    int AdapterPort = -1;
    std::uint32_t AdapterMemAddr = 0;
    std::uint32_t AdapterMapSpeedMbps = 0;
    SpeedDuplex AdapterConfiguredSpeedDuplex = SpeedDuplex::other;
};

struct qvrNicIfPhysical_t : AdapterDescription, nic_stats_t {
    // From the NIC list.
    int AdapterIndex = 0;
    std::string InterfaceName;
    std::string busdevfuncStr;
    bool native = false;
    int AdapterMTU = 0;

    const ethDevSt* function = nullptr; // in the port map
    std::string AdapterHwPciLocation;
    MacAddress AdapterMACAddress{};
    int AdapterIoAddr = 0;
    int AdapterIrq = 0;
    int AdapterDma = 0;
    Duplex AdapterDuplexState = Duplex::none;
    bool AdapterStatsValid = false;

    // After the first reading only the link monitor changes these, so no change escapes it.
    Link link;
    bool link_query_failed = false;
    // The first reading was to be taken by the first load, and its driver did not give it: the
    // link monitor takes it instead, and judges it against what the NIC list showed.
    bool first_reading_missed = false;
    // The host's own view of the link, in the NIC list that the port was first found in.
    link_status_t listed_link = link_status_t::link_unknown;
    std::chrono::seconds ulLastChanged{0}; // the uptime at that moment

    qvrNicIfLogical_t logical;
};

Condition overall_condition(std::span<const qvrNicIfPhysical_t> adapters);
