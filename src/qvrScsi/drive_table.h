// qvrSasPhyDrvTable: the physical drives, and the notification that one's status has changed.
#pragma once

#include "common/mib/status.h"

// Each load enters the worst of the drives' conditions in `status`.
void initialize_table_qvrSasPhyDrvTable(const mib::ModuleStatus& status);

void load_sas_drives();
