#include "qvrIde/ide.h"

#include "common/mib/scalars.h"
#include "common/mib/status.h"
#include "common/util/clock.h"
#include "qvrIde/controller_table.h"
#include "qvrIde/disk_table.h"

namespace {

constexpr mib::ModuleStatus status{.entry = 14, .health_slot = 12, .major = 1, .minor = 9};

RateLimit trapRefreshIde(60s);

} // namespace

void init_qvrIde()
{
    status.begin_init();
    mib::serve({
        .name = "qvrIde",
        .oid = mib::enterprise({14, 1}),
        .unknown_mode_in = "qvrIde_handlery",
        .unknown_object_in = "qvrIde_handler",
        .scalars = status.revision_scalars(),
    });
    initialize_table_qvrIdeControllerTable();
    initialize_table_qvrIdeAtaDiskTable(status);
    status.end_init();
}

void check_ide_drv_status()
{
    if (trapRefreshIde.take_turn())
        force_ide_disk_refresh();
}
