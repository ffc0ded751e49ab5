// The IDE module: the SATA controller on the system board, and its disks.
#pragma once

// The collector's part: lists the disks and publishes their records. With `esxi60U0wa` it runs no
// storage listing and reads those that are there.
void get_ide_data(bool esxi60U0wa);

void init_qvrIde();
void check_ide_drv_status();
