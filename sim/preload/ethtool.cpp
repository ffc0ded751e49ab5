// The legacy drivers of the ports in /sim/nic: the ioctls on /dev/vmnicN.
#include "sim/common/nic.h"
#include "sim/preload/preload.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sim {
namespace {

void store_address(const Nic& nic, const char* key, void* address)
{
    auto* octet = static_cast<std::uint8_t*>(address);
    for (const std::string& digits : split(nic.text(key), ':'))
        *octet++ = std::stoi(digits, nullptr, 16);
}

// "name=value" each, in the driver's order.
std::vector<std::string> statistics(const Nic& nic)
{
    return split(nic.text("statistics"));
}

void get_driver_info(const Nic& nic, ethtool_drvinfo& info)
{
    nic.text("driver").copy(info.driver, sizeof info.driver);
    nic.text("firmware").copy(info.fw_version, sizeof info.fw_version);
    nic.text("address").copy(info.bus_info, sizeof info.bus_info);
    info.n_stats = statistics(nic).size();
}

void get_settings(const Nic& nic, ethtool_cmd& settings)
{
    ethtool_cmd_speed_set(&settings, nic.link_up() ? nic.number("speed") : SPEED_UNKNOWN);
    settings.duplex = nic.full_duplex() ? DUPLEX_FULL : DUPLEX_HALF;
    settings.autoneg = nic.text("autoneg") == "on";
}

// Like a real driver, these two do not ask how much room there is.
void get_names(const Nic& nic, ethtool_gstrings& names)
{
    names.len = 0;
    for (const std::string& entry : statistics(nic))
        entry.substr(0, entry.find('='))
            .copy(reinterpret_cast<char*>(names.data) + std::size_t{ETH_GSTRING_LEN} * names.len++,
                  ETH_GSTRING_LEN);
}

void get_values(const Nic& nic, ethtool_stats& values)
{
    values.n_stats = 0;
    for (const std::string& entry : statistics(nic))
        values.data[values.n_stats++] = std::stoull(entry.substr(entry.find('=') + 1));
}

int ethtool(const Nic& nic, void* record)
{
    const std::uint32_t command = *static_cast<std::uint32_t*>(record);
    if (std::ranges::count(split(nic.text("unsupported")), std::to_string(command)) > 0)
        return fail_with(EOPNOTSUPP);

    switch (command) {
    case ETHTOOL_GDRVINFO:
        get_driver_info(nic, *static_cast<ethtool_drvinfo*>(record));
        return 0;
    case ETHTOOL_GLINK:
        static_cast<ethtool_value*>(record)->data = nic.link_up();
        return 0;
    case ETHTOOL_GSET:
        get_settings(nic, *static_cast<ethtool_cmd*>(record));
        return 0;
    case ETHTOOL_GPERMADDR:
        store_address(nic, "mac", static_cast<ethtool_perm_addr*>(record)->data);
        return 0;
    case ETHTOOL_GSTRINGS:
        get_names(nic, *static_cast<ethtool_gstrings*>(record));
        return 0;
    case ETHTOOL_GSTATS:
        get_values(nic, *static_cast<ethtool_stats*>(record));
        return 0;
    default:
        return fail_with(EOPNOTSUPP);
    }
}

std::optional<int> nic_ioctl(int fd, unsigned long request, void* argument)
{
    if (request != SIOCETHTOOL && request != SIOCGIFHWADDR)
        return std::nullopt;
    auto& record = *static_cast<ifreq*>(argument);
    const std::string name(record.ifr_name, ::strnlen(record.ifr_name, IFNAMSIZ));
    if (path_of(fd) != "/dev/" + name)
        return std::nullopt;

    Nic nic(name);
    if (!nic.answers())
        return fail_with(EIO);
    if (request == SIOCETHTOOL)
        return ethtool(nic, record.ifr_data);
    store_address(nic, "current_mac", record.ifr_hwaddr.sa_data);
    return 0;
}

const IoctlHandler handler(nic_ioctl);

} // namespace
} // namespace sim
