// The IDE module: the SATA controller on the system board, and its disks.
#pragma once

void init_qvrIde();
void check_ide_drv_status();
