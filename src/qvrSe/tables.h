// What the module's tables share, and those of them that start together.
#pragma once

inline constexpr const char* standard_equipment_group = "QVRSTDEQ";

void initialize_table_qvrSePciSlotTable();
void initialize_table_qvrSePciFunctTable();
void init_qvrSePcieDiskTable();
