// The maker's network and Fibre Channel adapters, by their PCI IDs.
#pragma once

#include <cstdint>
#include <string_view>

struct nic_hw_db {
    int pci_ven;
    int pci_dev;
    int pci_sub_ven;
    int pci_sub_dev;
    std::string_view popt_sku_part_number;
    std::string_view pname;
};

// Null for an adapter that is not the maker's.
const nic_hw_db* get_nic_hw_info(int ven, int dev, int subven, int subdev);

constexpr std::uint32_t board_id(std::uint16_t subsystem_vendor, std::uint16_t subsystem)
{
    return std::uint32_t{subsystem} << 16 | subsystem_vendor;
}

struct FCA_HBA_LIST {
    std::uint32_t ulBoardId;
    std::uint8_t bRegModel; // the model's code in the FC MIB
    std::string_view szHbaZVModel;

    bool is_fcoe() const;
};

// Null for an adapter that is not the maker's.
const FCA_HBA_LIST* find_fca_hba(std::uint32_t BoardID);
// The same, with the generic model in place of null.
const FCA_HBA_LIST& getFcaHostCntlrModel(std::uint32_t BoardID);
