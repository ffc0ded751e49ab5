// qvrSasHbaTable: the SAS controllers.
#pragma once

#include "common/mib/value.h"
#include "qvrScsi/data_access/controller.h"

void initialize_table_qvrSasHbaTable();

int qvrSasHbaIndex(const HbaInfo& hba);
// The controller's qvrSasHbaHwLocation, for the notifications about its drives.
mib::Varbinds hba_location_varbind(const HbaInfo& hba);
