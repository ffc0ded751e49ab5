#include "qvrSe/data_access/nvme_disks.h"

#include "common/pci/inventory.h"
#include "common/smbios/smbios.h"
#include "common/util/text.h"
#include "qvrSe/data_access/nvme_admin.h"

namespace {

constexpr int celsius(int kelvin)
{
    return kelvin - 273;
}

void get_nvme_device_info(const nvme_handle& handle, nvme_disk_table& disk)
{
    const auto controller = Nvme_Identify(handle, std::nullopt);
    if (!controller)
        return;
    disk.identity = parse_nvme_controller(*controller);
    if (const auto first_namespace = Nvme_Identify(handle, 1))
        disk.size = parse_nvme_size(*first_namespace);
}

void get_nvme_device_log(const nvme_handle& handle, nvme_disk_table& disk)
{
    if (const auto page = Nvme_GetHealthLog(handle))
        disk.health = parse_nvme_health(*page);
}

void get_nvme_device_temp_threshold(const nvme_handle& handle, nvme_disk_table& disk)
{
    if (const auto threshold = Nvme_GetTemperatureThreshold(handle))
        disk.threshold_temp = celsius(*threshold);
}

PCIDevice get_nvme_pci_info(std::string_view adapter)
{
    const std::vector<PCIDevice> functions = getPciDeviceInfo();
    for (auto function = functions.rbegin(); function != functions.rend(); ++function)
        if (!adapter.empty() && function->devName == adapter)
            return *function;
    return {};
}

// What the firmware calls the function's slot.
std::optional<std::string> get_nvme_uefi_loc(const PCIDevice& function)
{
    const auto correlations = getSmbiosRecordsByType<JVSMBIOS_DEVICE_COR>();
    for (const SMBIOS_SYSTEMSLOT& slot : getSmbiosRecordsByType<SMBIOS_SYSTEMSLOT>()) {
        if (slot.busNum != function.busNum || slot.device() != function.deviceNum ||
            slot.function() != function.functionNum)
            continue;
        const auto found =
            std::ranges::find(correlations, slot.wHandle, &JVSMBIOS_DEVICE_COR::devHandle);
        if (found != correlations.end())
            return found->uefiLoc;
    }
    return std::nullopt;
}

void locate(nvme_disk_table& disk)
{
    const PCIDevice function = get_nvme_pci_info(disk.devname);
    disk.bus = function.busNum;
    disk.dev = function.deviceNum;
    disk.func = function.functionNum;
    disk.hwloc = get_nvme_uefi_loc(function).value_or(
        text::format("Bay %de", parse_nvme_bay(function.slotDescr)));
}

} // namespace

void nvme_disk_table::fill_gaps_from(const nvme_disk_table& earlier)
{
    const auto fill = [](auto& reading, const auto& known) {
        if (!reading)
            reading = known;
    };
    fill(identity, earlier.identity);
    fill(size, earlier.size);
    fill(health, earlier.health);
    fill(threshold_temp, earlier.threshold_temp);
}

bool nvme_disk_table::overheated() const
{
    return health && threshold_temp && health->temp > *threshold_temp;
}

WearStatus nvme_disk_table::wearStatus() const
{
    return wear_status(health ? health->percentused : 0);
}

Condition nvme_disk_table::status() const
{
    const bool troubled = !online || (health && health->critical_warning) || overheated() ||
                          wearStatus() == WearStatus::worn_out;
    return troubled ? Condition::degraded : Condition::ok;
}

std::optional<std::vector<nvme_disk_table>> get_nvme_disks()
{
    const auto adapters = Nvme_GetAdapterList();
    if (!adapters)
        return std::nullopt;

    std::vector<nvme_disk_table> disks;
    for (const nvmeAdapterInfo& adapter : *adapters) {
        nvme_disk_table& disk = disks.emplace_back();
        disk.devname = bytes::text(adapter.name);
        disk.online = adapter.status == nvmeAdapterInfo::online;
        locate(disk);

        const nvme_handle handle = Nvme_Open(*adapters, disk.devname);
        disk.opened = handle != nullptr;
        if (!disk.opened)
            continue;
        get_nvme_device_info(handle, disk);
        get_nvme_device_log(handle, disk);
        get_nvme_device_temp_threshold(handle, disk);
    }
    return disks;
}

NvmeIdentity parse_nvme_controller(ByteView identify)
{
    const auto field = [&](std::size_t offset, std::size_t width) {
        return bytes::text(bytes::slice(identify, offset, width));
    };
    return {
        .model = getStr(field(24, 40)),
        .serialnum = getStr(field(4, 20)),
        .fwrev = std::string(text::trim_right(field(64, 8))),
    };
}

std::uint64_t parse_nvme_size(ByteView identify_namespace)
{
    constexpr std::size_t NSZE = 0;
    constexpr std::size_t FLBAS = 26;
    constexpr std::size_t first_LBADS = 130;
    constexpr std::size_t format_size = 4;
    // Sizes here are powers of two.
    constexpr int smallest_block = 9;
    constexpr int mebibyte = 20;

    const auto blocks = bytes::read<std::uint64_t>(identify_namespace, NSZE);
    const int format = bytes::read<std::uint8_t>(identify_namespace, FLBAS) & 0x0F;
    int block = bytes::read<std::uint8_t>(identify_namespace, first_LBADS + format * format_size);
    if (block < smallest_block || block > mebibyte)
        block = smallest_block;
    return blocks >> (mebibyte - block);
}

NvmeHealth parse_nvme_health(ByteView log_page)
{
    return {
        .critical_warning = bytes::read<std::uint8_t>(log_page, 0) != 0,
        .temp = celsius(bytes::read<std::uint16_t>(log_page, 1)),
        .poweronhours = bytes::read<std::uint32_t>(log_page, 128),
        .percentused = bytes::read<std::uint8_t>(log_page, 5),
    };
}

int parse_nvme_bay(std::string_view slot_description)
{
    const std::string_view mark = text::contains(slot_description, "bdf") ? "bdf" : ":";
    return std::max(text::number(text::after(slot_description, mark)), 1) - 1;
}
