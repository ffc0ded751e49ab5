// The host module's tables and its memory scalars. A table whose listing is not ready when a
// request has it loaded stays empty for that cache period.
#pragma once

#include "common/mib/table.h"

void initialize_table_qvrHoFileSysTable();
void initialize_table_qvrHoSwVer();
void initialize_table_hrSWInstalledTable();
void initialize_table_qvrSwRunningTable();
void initialize_table_hrSWRunTable();
void init_qvrHostOsMem();

inline constexpr mib::Cache host_cache{120s, mib::cache::on_demand};

// The kinds of software in HOST-RESOURCES-MIB.
enum class HrSoftwareType { device_driver = 3, application = 4 };
