#include "common/mib/value.h"

namespace mib {

Oid join(Oid head, const Oid& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

Oid mib2(const Oid& arcs)
{
    return join({1, 3, 6, 1, 2, 1}, arcs);
}

Oid enterprise(const Oid& arcs)
{
    return join({1, 3, 6, 1, 4, 1, 232}, arcs);
}

} // namespace mib
