#include "common/pci/names.h"

#include "common/pci/models.h"
#include "common/util/files.h"
#include "common/util/text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr const char* maker_id_file = "/opt/yvk/pci.ids";
constexpr const char* host_id_file = "/etc/vmware/pci.ids";
// Drivers bring these along. The most specific come first.
constexpr std::array driver_id_directories = {"/usr/share/hwdata/oem.pciids.d/",
                                              "/usr/share/hwdata/default.pciids.d/",
                                              "/usr/share/hwdata/driver.pciids.d/"};

struct Lookup {
    PciIds ids;
    PciNames names;
};

// Makes a product name of what a file says.
using Wording = std::optional<std::string> (*)(const PciIds& ids, const IdTexts& found);

std::optional<std::string> as_found(const PciIds&, const IdTexts& found)
{
    return std::optional<std::string>(found.product());
}

std::optional<std::string> with_brand(const PciIds& ids, const IdTexts& found)
{
    auto product = as_found(ids, found);
    if (product && pci::is_maker(ids.vendor) && !text::contains(*product, "ZV"))
        product->insert(0, ids.vendor == pci::vendor_zv ? "ZV " : "ZVX ");
    return product;
}

std::optional<std::string> device_and_subsystem(const PciIds&, const IdTexts& found)
{
    if (!found.subsystem_after_device)
        return std::nullopt;
    return std::string(*found.device) + " (" + std::string(*found.subsystem_after_device) + ")";
}

// Puts the `open` lookups to one file, and removes from them those that it answers.
void consult(const std::string& path, Wording wording, std::vector<Lookup*>& open)
{
    if (open.empty())
        return;
    std::vector<PciIds> wanted;
    for (const Lookup* lookup : open)
        wanted.push_back(lookup->ids);

    const std::string file = files::read(path).value_or("");
    const std::vector<IdTexts> found = search_id_file(file, wanted);
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (found[i].vendor)
            open[i]->names = {std::string(*found[i].vendor), wording(wanted[i], found[i])};
    }
    std::erase_if(open, [](const Lookup* lookup) { return lookup->names.productName; });
}

bool of_management_processor(const PciIds& ids)
{
    return pci::is_maker(ids.subvendor) && ids.subdevice == pci::subsystem_mox4;
}

void look_up(std::span<Lookup> lookups)
{
    std::vector<Lookup*> management;
    std::vector<Lookup*> others;
    for (Lookup& lookup : lookups)
        (of_management_processor(lookup.ids) ? management : others).push_back(&lookup);

    consult(maker_id_file, device_and_subsystem, management);
    for (const std::string directory : driver_id_directories) {
        std::vector<std::string> names = files::list(directory);
        std::ranges::reverse(names);
        for (const std::string& name : names)
            consult(directory + name, with_brand, others);
    }
    consult(host_id_file, as_found, others);
}

// Adapters are sold under the name of their subsystem; chipset functions go by the chip's.
bool named_by_subsystem(const PCIDevice& device)
{
    if (pci::is_maker(device.vendorID) || device.subsystemID == pci::subsystem_mox4)
        return true;
    if (device.classCode == pci::class_storage)
        return device.subClassCode != pci::subclass_ide &&
               device.subClassCode != pci::subclass_sata;
    return device.classCode == pci::class_network;
}

PciIds ids_of(const PCIDevice& device)
{
    if (!named_by_subsystem(device))
        return {device.vendorID, device.deviceID};
    return {device.vendorID, device.deviceID, device.subsystemVendorID, device.subsystemID};
}

std::optional<std::string_view> model_name(const PCIDevice& device)
{
    if (!pci::is_maker(device.subsystemVendorID))
        return std::nullopt;
    if (device.subClassCode == pci::subclass_fibre_channel)
        if (const auto* hba = find_fca_hba(board_id(device.subsystemVendorID, device.subsystemID)))
            return hba->szHbaZVModel;
    if (device.classCode == pci::class_network)
        if (const auto* nic = get_nic_hw_info(device.vendorID, device.deviceID,
                                              device.subsystemVendorID, device.subsystemID))
            return nic->pname;
    return std::nullopt;
}

void apply_names(PCIDevice& device, const PciNames& names)
{
    if (is_software_raid(device)) // it goes by the listing's name
        return;
    device.vendorName = text::cut(names.vendorName, pci::max_name_length);
    if (const auto model = model_name(device))
        device.productName = *model;
    else if (names.productName && !names.productName->empty())
        device.productName = text::cut(*names.productName, pci::max_name_length);
}

} // namespace

PciNames pci_get_device_name(const PciIds& ids)
{
    Lookup lookup{ids, {}};
    look_up({&lookup, 1});
    return lookup.names;
}

void name_devices(std::span<PCIDevice> devices)
{
    std::vector<Lookup> lookups;
    for (const PCIDevice& device : devices)
        lookups.push_back({ids_of(device), {}});
    look_up(lookups);
    for (std::size_t i = 0; i < devices.size(); ++i)
        apply_names(devices[i], lookups[i].names);
}
