#include "common/pci/models.h"

#include "common/pci/device.h"
#include "common/util/text.h"

namespace {

using pci::vendor_zv;
using pci::vendor_zvx;

constexpr nic_hw_db nic_hw[] = {
    {0x7A01, 0x1102, vendor_zv, 0x7101, "Z71010-B01", "ZV Ethernet 1Gb 2-port N112i Adapter"},
    {0x7A01, 0x1104, vendor_zv, 0x7102, "Z71020-B01", "ZV Ethernet 1Gb 4-port N114T Adapter"},
    {0x7A02, 0x2210, vendor_zvx, 0x7201, "Z72010-B01", "ZVX Ethernet 10Gb 2-port N212S Adapter"},
    {0x7A02, 0x2225, vendor_zvx, 0x7202, "Z72020-B01", "ZVX Ethernet 25Gb 2-port N252S Adapter"},
};

constexpr FCA_HBA_LIST gFcaHbaList[] = {
    {board_id(vendor_zv, 0x7401), 70, "ZV F81 8Gb 1-port Fibre Channel Adapter"},
    {board_id(vendor_zvx, 0x7402), 71, "ZVX F162 16Gb 2-port Fibre Channel Adapter"},
    {board_id(vendor_zvx, 0x7403), 72, "ZVX C102 10Gb 2-port Converged Network Adapter"},
    {board_id(vendor_zvx, 0x7404), 73, "ZVX Vorn 20Gb 2-port V202 Adapter"},
};

constexpr FCA_HBA_LIST generic_hba{0, 18, "Generic FCHBA Model"};

} // namespace

const nic_hw_db* get_nic_hw_info(int ven, int dev, int subven, int subdev)
{
    for (const nic_hw_db& nic : nic_hw)
        if (nic.pci_ven == ven && nic.pci_dev == dev && nic.pci_sub_ven == subven &&
            nic.pci_sub_dev == subdev)
            return &nic;
    return nullptr;
}

bool FCA_HBA_LIST::is_fcoe() const
{
    return text::contains_any(szHbaZVModel, {"Converged", "Vorn"});
}

const FCA_HBA_LIST* find_fca_hba(std::uint32_t BoardID)
{
    for (const FCA_HBA_LIST& hba : gFcaHbaList)
        if (hba.ulBoardId == BoardID)
            return &hba;
    return nullptr;
}

const FCA_HBA_LIST& getFcaHostCntlrModel(std::uint32_t BoardID)
{
    const FCA_HBA_LIST* hba = find_fca_hba(BoardID);
    return hba ? *hba : generic_hba;
}
