#include "yvkd/modules.h"

#include "common/pci/inventory.h"
#include "common/smbios/smbios.h"
#include "common/software/inventory.h"
#include "common/util/clock.h"
#include "common/util/host.h"
#include "entityMIB/entity.h"
#include "qvrFca/fca.h"
#include "qvrHost/host.h"
#include "qvrIde/ide.h"
#include "qvrNic/nic.h"
#include "qvrScsi/scsi.h"
#include "qvrSe/standard_equipment.h"
#include "qvriScsi/iscsi.h"
#include "yvkd/entity_file.h"

#include <thread>

namespace {

// The collector and the health-log process end on the same stop request, on their own and
// unwaited for. They are given this long to finish before the shutdown goes on to close the AgentX
// session and remove the data files.
constexpr std::chrono::seconds pause_for_the_children = 2s;

void check_entity_file()
{
    if (os_type().has_entity_mib())
        update_ent_mib_xml();
}

} // namespace

void init_yvk_modules()
{
    init_qvrNic();
    init_qvrScsi();
    init_qvrIde();
    init_qvrFibreArray();
    init_qvrStdPciTable();
    init_qvrHost();
    init_qvriScsi();
    init_qvrSeUSBPortTable();
    if (os_type().has_entity_mib()) {
        init_entityPhysical();
        init_entityLogical();
    }
}

void deinit_yvk_modules()
{
    deinit_qvrScsi();
    qvrFca_deinit();
    deinit_sw_installed_table();
    PCI_deInit();
    SmBiosDeinit();
    std::this_thread::sleep_for(pause_for_the_children);
}

std::span<const StatusCheck> status_checks()
{
    static constexpr StatusCheck rotation[] = {
        check_nic_link_status,     check_sasdrv_status, check_ide_drv_status,
        check_FcaHostCntlr_status, check_nvme_status,   check_usb_device_events,
        check_entity_file,
    };
    return rotation;
}
