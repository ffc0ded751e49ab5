// qvrIdeControllerTable: one row, for the SATA controller on the system board.
#pragma once

void initialize_table_qvrIdeControllerTable();
