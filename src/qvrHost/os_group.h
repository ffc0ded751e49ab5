// The scalars of the host MIB, and the test notification that names one of them.
#pragma once

#include "common/collector/distro.h"
#include "common/mib/status.h"

#include <functional>

// `distro` gives the operating system's identity as it is known at the time of a request.
void init_qvrHostOs(const mib::ModuleStatus& status,
                    const std::function<const distro_id_t&()>& distro);

void SendqvrHostGenericTrap();
