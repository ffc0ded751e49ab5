// The network functions of the PCI inventory, each with its port number on its device.
#pragma once

#include "common/pci/device.h"

#include <optional>
#include <string_view>
#include <vector>

struct BusDevFunc {
    int bus = 0;
    int device = 0;
    int function = 0;

    int devfn() const { return pci::devfn(device, function); }
    bool operator==(const BusDevFunc&) const = default;
};

// "0000:04:00.1" or "04:00.1". The domain is not kept.
std::optional<BusDevFunc> getBusDevFunc(std::string_view address);

struct ethDevSt {
    PCIDevice pciInfo;
    int slot_port = 0; // counts the device's network functions from 0

    int port() const { return slot_port + 1; }
    // 0 when it has no interrupt line.
    int get_IRQ() const;
};

class PortMap {
public:
    PortMap() = default;
    // In the inventory's order, which keeps the functions of a device together.
    explicit PortMap(const std::vector<PCIDevice>& functions);

    // Null when there is no network function at that address.
    const ethDevSt* find(const BusDevFunc& address) const;
    const std::vector<ethDevSt>& get_eth_device_table() const { return table_; }
    // Whether all eight functions of the device are ports.
    bool isAdapterPartitioned(int bus, int device) const;

private:
    std::vector<ethDevSt> table_;
};
