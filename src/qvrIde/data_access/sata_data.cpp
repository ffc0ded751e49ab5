#include "qvrIde/data_access/sata_data.h"

#include "common/collector/data_set.h"
#include "common/disk/scsi.h"
#include "common/mib/log.h"
#include "common/pci/inventory.h"
#include "common/util/files.h"
#include "common/util/shell.h"
#include "common/util/text.h"
#include "qvrIde/data_access/listings.h"

namespace {

constexpr const char* sataDevFile = data_file::sata_devices;
constexpr const char* sataPathFile = data_file::sata_paths;
constexpr const char* sataSmartFile = data_file::sata_smart;
constexpr const char* no_ide_marker = "/opt/yvk/yvk-no-ide.done";

void cleanup_files()
{
    for (const char* file : {sataPathFile, sataDevFile, sataSmartFile})
        files::remove(file);
}

void set_no_ide()
{
    if (!files::touch(no_ide_marker))
        mib::log_error("Failed to create no-ide file .\n");
    cleanup_files();
}

// A listing whose command failed is no listing, whatever it printed before it failed.
std::optional<std::vector<ListedDisk>> list_disks(bool esxi60U0wa)
{
    if (!getSataHosts())
        return std::vector<ListedDisk>{};
    if (!esxi60U0wa) {
        if (write_listing("localcli storage core device list", sataDevFile) != 0)
            return std::nullopt;
        if (write_listing("localcli storage core path list", sataPathFile) != 0)
            files::remove(sataPathFile);
    }
    return parse_ata_disks(files::read(sataDevFile).value_or(""));
}

int rated_max_temp(const std::string& identifier)
{
    write_listing(
        text::format("localcli storage core device smart get -d %s | grep 'Rated Max Temp'",
                     shell_quote(identifier).c_str()),
        sataSmartFile);
    return parse_rated_max_temp(files::read(sataSmartFile).value_or(""));
}

SataDisk examine(const ListedDisk& listed, std::string_view paths)
{
    SataDisk disk = listed.disk;
    disk.serialnum = text::trim(get_unit_sn(disk.sd_dev_name).value_or(""));
    disk.ratedMaxTemp = rated_max_temp(listed.identifier);
    disk.dstate = parse_path_state(paths, listed.identifier);
    return disk;
}

} // namespace

std::optional<PCIDevice> getSataHosts()
{
    for (const PCIDevice& function : getPciDeviceInfo(pci::class_storage))
        if (function.slot == 0 && (function.subClassCode == pci::subclass_sata ||
                                   function.subClassCode == pci::subclass_ide))
            return function;
    return std::nullopt;
}

bool get_ide_data(bool esxi60U0wa)
{
    const auto listed_disks = list_disks(esxi60U0wa);
    if (!listed_disks)
        return false;
    const std::vector<ListedDisk>& disks = *listed_disks;
    if (disks.empty()) {
        if (esxi60U0wa)
            set_no_ide();
        return true;
    }

    // Without the paths every disk would lose its state, and be announced for it; at start it
    // would be taken as the disk's state. The earlier records stand, or none are made, until a
    // later turn can do better.
    const std::string paths = files::read(sataPathFile).value_or("");
    if (!is_path_listing(paths))
        return false;

    std::string records;
    for (const ListedDisk& listed : disks)
        records += format_disk_record(examine(listed, paths));
    // A stop request refuses the disks' commands, whose files then hold another disk's answer.
    if (StopEndsCommands::stopped() || !files::replace(data_file::sata_disks, records))
        return false;
    cleanup_files();
    data_set::ide.publish();
    return true;
}
