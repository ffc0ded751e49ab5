// qvrIdeAtaDiskTable: the SATA disks, and the notification that one's status has changed.
#pragma once

#include "common/mib/status.h"

// Each load enters the worst of the disks' conditions in `status`.
void initialize_table_qvrIdeAtaDiskTable(const mib::ModuleStatus& status);

// Loads the table now, however recent the last load.
void force_ide_disk_refresh();
