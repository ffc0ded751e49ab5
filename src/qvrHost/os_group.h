// The scalars of the host MIB, and the test notification that names one of them.
#pragma once

#include "common/collector/distro.h"
#include "common/mib/status.h"

void init_qvrHostOs(const mib::ModuleStatus& status, const distro_id_t& distro);

void SendqvrHostGenericTrap();
