// The SCSI module: the SAS RAID controllers and their physical drives.
#pragma once

// Leaves the process named "yvkd-sas" when it has tried to load the controller library.
void init_qvrScsi();
void deinit_qvrScsi();
void check_sasdrv_status();
