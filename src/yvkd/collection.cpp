#include "yvkd/collection.h"

#include "bb/listings.h"
#include "common/collector/producers.h"
#include "common/collector/schedule.h"
#include "common/collector/usage.h"
#include "common/collector/workaround.h"
#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "qvrHost/host.h"
#include "qvrIde/data_access/sata_data.h"
#include "qvrSe/standard_equipment.h"

namespace {

// Where the storage listings cannot be run, a set can only be made from an earlier listing.
std::function<bool()> listing_at_hand(const char* file)
{
    return [file] { return !ESXi60U0WA() || files::owned_by_root(file); };
}

bool get_static_data()
{
    return bb_get_static_data([] {
        BB_GET_DRIVER_DATA();
        BB_GET_SERVICE_DATA();
    });
}

void yvk_get_data()
{
    const StopEndsCommands commands_end_with_stop;
    get_esxi60_update_version();

    Schedule schedule({
        {.set = data_set::usb_log,
         .period = 60s,
         .retry = 10s,
         .produce = read_usb_log,
         .first_due_in = 120s},
        // The memory figures are to be fresh whether or not the health log has read its sample,
        // and a usage pass waits for the sample that it asks for.
        {.set = data_set::usage,
         .period = 60s,
         .retry = 1s,
         .produce = get_usage,
         .runs_while_unread = true},
        {data_set::nic, 60s, 5s, get_nic_info},
        {data_set::fc, 120s, 5s, get_fc_data},
        {data_set::sas, 120s, 5s, get_sas_data, listing_at_hand(data_file::sas_paths)},
        {data_set::iscsi, 120s, 5s, get_iscsi_data},
        {data_set::ide, 60s, 10s, [] { return get_ide_data(ESXi60U0WA()); },
         listing_at_hand(data_file::sata_devices)},
        {data_set::entity, 120s, 10s, get_ent_data},
        {data_set::kernel_modules, 120s, 10s, get_sysmod_data},
        {data_set::file_systems, 120s, 10s, get_hfsys_data},
        {data_set::sw_running, 120s, 10s, get_hcswrun_data},
        {data_set::hr_sw_running, 120s, 10s, get_hhswrun_data},
        {data_set::os_version, 120s, 10s, get_hdist_data},
        {data_set::usb_devices, 120s, 10s, get_usb_dev},
        {.set = data_set::static_data,
         .period = 60s,
         .retry = 10s,
         .produce = get_static_data,
         .request_file = data_file::static_data_request},
    });

    get_usage();
    get_static_data();
    schedule.run();
}

} // namespace

void generate_data_files()
{
    const StopEndsCommands commands_end_with_stop;
    get_usb_dev();
    netsnmp_arch_usb_init();
    read_usb_log();

    get_hdist_data();
    init_distro();

    get_sysmod_data();
    get_nic_info();
    get_iscsi_data();
    get_hfsys_data();
    get_hcswrun_data();
    get_hhswrun_data();
    get_fc_data();
    get_ide_data(false);
    get_sas_data();
    get_ent_data();
}

void yvk_collector_daemon()
{
    if (yvk_running)
        fork_session(yvk_get_data);
}
