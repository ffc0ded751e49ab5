#include "qvriScsi/iscsi.h"

#include "common/mib/scalars.h"
#include "qvriScsi/data_access/inventory.h"
#include "qvriScsi/tables.h"

namespace {

constexpr mib::ModuleStatus status{
    .entry = std::nullopt, .health_slot = 18, .major = 1, .minor = 2};

} // namespace

void init_qvriScsi()
{
    initialize_iScsiList();
    status.begin_init();
    mib::serve({
        .name = "qvriScsi",
        .oid = mib::enterprise({169, 1}),
        .unknown_mode_in = "qvriScsi_handlery",
        .unknown_object_in = "qvriScsi_handler",
        .scalars = status.revision_scalars(),
    });
    initialize_table_qvriScsiInstanceAttributesTable();
    initialize_table_qvriScsiPortalAttributesTable();
    initialize_table_qvriScsiSessionAttributesTable();
    initialize_table_qvriScsiConnectionAttributesTable(status);
    status.end_init();
}
