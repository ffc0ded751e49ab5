#include "qvrScsi/scsi.h"

#include "common/mib/scalars.h"
#include "common/mib/status.h"
#include "common/util/clock.h"
#include "qvrScsi/data_access/sas_data.h"
#include "qvrScsi/drive_table.h"
#include "qvrScsi/hba_table.h"

namespace {

constexpr mib::ModuleStatus status{.entry = 5, .health_slot = 10, .major = 1, .minor = 43};

RateLimit trapRefreshSas(120s);

} // namespace

void init_qvrScsi()
{
    status.begin_init();
    initialize_SasList();
    trapRefreshSas.restart();
    mib::serve({
        .name = "qvrScsi",
        .oid = mib::enterprise({5, 1}),
        .unknown_mode_in = "qvrScsi_handlery",
        .unknown_object_in = "qvrScsi_handler",
        .scalars = status.revision_scalars(),
    });
    initialize_table_qvrSasHbaTable();
    initialize_table_qvrSasPhyDrvTable(status);
    status.end_init();
}

void deinit_qvrScsi()
{
    uninitialize_Sas();
}

void check_sasdrv_status()
{
    if (!trapRefreshSas.take_turn())
        return;
    forceRefreshSas();
    load_sas_drives();
}
