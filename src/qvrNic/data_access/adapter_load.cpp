#include "qvrNic/data_access/adapter_load.h"

#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "common/pci/models.h"
#include "common/smbios/smbios.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrNic/data_access/legacy_driver.h"
#include "qvrNic/data_access/native_driver.h"

#include <netinet/in.h>

namespace {

using Adapter = qvrNicIfPhysical_t;

constexpr int vendor_mellanox = 0x15B3;
constexpr int no_dma = -1;
constexpr BusDevFunc unknown_location{-1, -1, -1};

// The VMkernel does not tell; another kernel does.
bool load_resources(Adapter& adapter)
{
    std::optional<ifmap> map = ifmap{};
    if (!os_type().isVMwareHypervisor)
        map = get_interface_map(openSocket(adapter.InterfaceName, SOCK_RAW, IPPROTO_RAW),
                                adapter.InterfaceName);
    if (!map)
        return false;
    adapter.AdapterIoAddr = map->base_addr;
    adapter.AdapterDma = map->dma != 0 ? map->dma : no_dma;
    adapter.AdapterMemAddr = map->mem_start;
    return true;
}

int get_mtu(const std::string& name)
{
    const auto listing = files::read(data_file::nics);
    if (!listing)
        mib::log_error("get_mtu(): Unable to open %s\n", data_file::nics);
    return parse_mtu(listing.value_or(""), name, os_type().isVMwareESXi_5);
}

std::optional<ethtool_info> query_driver(const Adapter& adapter)
{
    if (adapter.native)
        return get_ethtool_info_native_common(adapter.InterfaceName, adapter.busdevfuncStr);
    return get_ethtool_info(adapter.InterfaceName);
}

void locate(Adapter& adapter, const std::string& bus_info, const PortMap& port_map)
{
    adapter.AdapterHwPciLocation = bus_info;
    adapter.location = getBusDevFunc(bus_info).value_or(unknown_location);
    adapter.AdapterIrq = 0;
    if (const ethDevSt* function = port_map.find(adapter.location)) {
        adapter.function = function;
        adapter.AdapterIrq = function->get_IRQ();
        adapter.AdapterSlot = function->pciInfo.slot;
        adapter.AdapterPort = function->port();
        adapter.AdapterName = function->pciInfo.productName;
    }
}

// The maker's own adapters go by their model names.
void name_model(Adapter& adapter)
{
    if (!adapter.function)
        return;
    const PCIDevice& pci = adapter.function->pciInfo;
    if (const nic_hw_db* model =
            get_nic_hw_info(pci.vendorID, pci.deviceID, pci.subsystemVendorID, pci.subsystemID)) {
        adapter.AdapterName = model->pname;
        adapter.AdapterPartNumber = model->popt_sku_part_number;
    }
}

bool is_mellanox(const Adapter& adapter)
{
    return adapter.function && adapter.function->pciInfo.vendorID == vendor_mellanox;
}

// Under the nmlx4 driver several ports share one PCI function.
int get_Mellanox_port(const Adapter& adapter, std::span<const Adapter> earlier)
{
    int port = 1;
    for (const Adapter& other : earlier)
        if (is_mellanox(other) && other.location == adapter.location)
            port = other.AdapterPort + 1;
    return port;
}

std::string firmware_version(const Adapter& adapter, const ethtool_info& info)
{
    const BusDevFunc listed = getBusDevFunc(adapter.busdevfuncStr).value_or(unknown_location);
    return getFwVersionfromBios(listed.bus, listed.device).value_or(info.pfirmware_version);
}

void load_counters(Adapter& adapter, const ethtool_info& info)
{
    nic_stats_t& counters = adapter;
    counters = adapter.native ? vmw_get_stat_values_native_common(adapter.InterfaceName)
                              : vmw_get_stat_values(adapter.InterfaceName, info.n_stats);
    adapter.AdapterStatsValid = true;
}

} // namespace

bool load_adapter(Adapter& adapter, std::span<const Adapter> earlier, const PortMap& port_map)
{
    static_cast<AdapterDescription&>(adapter) = {};
    const bool first_reading = !adapter.link.has_been_read() && !adapter.first_reading_missed;
    // Until the driver has given it.
    if (first_reading)
        adapter.first_reading_missed = true;
    if (!load_resources(adapter))
        return false;
    adapter.AdapterMTU = get_mtu(adapter.InterfaceName);

    const std::optional<ethtool_info> info = query_driver(adapter);
    if (info)
        locate(adapter, info->pbus_info, port_map);
    name_model(adapter);
    if (!info)
        return false;

    if (is_mellanox(adapter) && text::contains(info->pdriver_name, "nmlx4"))
        adapter.AdapterPort = get_Mellanox_port(adapter, earlier);
    adapter.AdapterFWVersion = firmware_version(adapter, *info);
    adapter.AdapterMACAddress = info->perm_addr;
    adapter.AdapterMapSpeedMbps = info->link_speed;
    adapter.AdapterDuplexState = info->full_duplex ? Duplex::full : Duplex::half;
    adapter.AdapterConfiguredSpeedDuplex = configured_speed_duplex(*info);
    if (first_reading) {
        adapter.link.record(info->link_status);
        adapter.first_reading_missed = !adapter.link.has_been_read();
    }
    load_counters(adapter, *info);
    return true;
}

void iGetLogicalInfo(Adapter& adapter, const std::vector<ipTable_t>& ip_table)
{
    adapter.logical = {vmw_get_ip(adapter.InterfaceName, ip_table), adapter.AdapterHwPciLocation,
                       adapter.AdapterMapSpeedMbps};
}
