// An adapter's PCI domain, which the kit does not know and sysfs does.
#pragma once

#include "platform/hbaapi.h"

#include <optional>

// The domain of the driver's PCI function that has this node name.
std::optional<HBA_UINT8> getDomainId(const HBA_WWN& NodeWWN);
