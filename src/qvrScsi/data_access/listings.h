// The host's names for SAS controllers and drives, from its adapter and path listings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct HbaAddress {
    unsigned bus = 0;
    unsigned device = 0;
    unsigned function = 0;

    bool operator==(const HbaAddress&) const = default;
};

// The identifier, "sas." and an address, of the adapter at a PCI address. The listing has the
// numbers in `base` 16 from ESXi 6 on, and in base 10 before.
std::optional<std::string> find_hba_uid(std::string_view adapters, const HbaAddress& address,
                                        int base);

// The device node of the drive with that SAS address, behind the adapter with that identifier.
std::optional<std::string> find_os_name(std::string_view paths, std::string_view hba_uid,
                                        std::string_view sas_address);
