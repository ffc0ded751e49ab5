// Objects that one module's notifications carry although another module serves them, or none does.
#pragma once

#include "common/mib/value.h"

namespace mib {

// The system module's slot table.
inline Oid qvrSePciSlotTable()
{
    return enterprise({1, 2, 13, 1});
}

// Its board-name column, without an instance.
inline Oid qvrSePciSlotBoardName()
{
    return join(qvrSePciSlotTable(), {1, 5});
}

// Served by no module of ours.
inline Oid qvrSiServerSystemId()
{
    return enterprise({2, 2, 4, 17, 0});
}

} // namespace mib
