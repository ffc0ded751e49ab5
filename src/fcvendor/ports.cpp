// The entry points for an adapter's own ports and for those that it has discovered.
#include "fcvendor/board.h"
#include "platform/dfc.h"
#include "platform/qvrfc.h"

#include <algorithm>
#include <vector>

namespace {

// Where the FC-4 type bitmaps have FCP, and what remains of that byte when it is withheld.
constexpr std::size_t fcp_byte = 2;
constexpr HBA_UINT8 fcp_bit = 0x01;
constexpr HBA_UINT8 without_fcp = 0x0E;

std::vector<DFC_NODE> node_table(HBA_UINT32 board)
{
    constexpr HBA_UINT32 room = 1024;
    std::vector<DFC_NODE> nodes(room);
    nodes.resize(std::min(GetNodeInfo(board, nodes.data(), room), room));
    return nodes;
}

// Initiators speak FCP too, but callers take the type to mean that there are disks behind a port.
void withhold_fcp_unless_target(HBA_HANDLE handle, HBA_PORTATTRIBUTES& port)
{
    HBA_UINT32 board = 0;
    if (!(port.PortActiveFc4Types[fcp_byte] & fcp_bit) ||
        EMULEX_CheckHandle(handle, &board) != HBA_STATUS_OK)
        return;

    const std::vector<DFC_NODE> nodes = node_table(board);
    const auto node = std::ranges::find(nodes, port.PortWWN, &DFC_NODE::portName);
    if (node == nodes.end() || (node->flags & DFC_NODE::fcp_target))
        return;
    port.PortActiveFc4Types[fcp_byte] &= without_fcp;
    port.PortSupportedFc4Types[fcp_byte] &= without_fcp;
}

} // namespace

HBA_STATUS QVRFC_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                          HBA_PORTATTRIBUTES* attributes)
{
    const HBA_STATUS status = EMULEX_GetAdapterPortAttributes(handle, port, attributes);
    if (status == HBA_STATUS_OK)
        SwapInteger(attributes->PortFcId);
    return status;
}

HBA_STATUS QVRFC_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                             HBA_UINT32 discovered, HBA_PORTATTRIBUTES* attributes)
{
    const HBA_STATUS status =
        EMULEX_GetDiscoveredPortAttributes(handle, port, discovered, attributes);
    if (status == HBA_STATUS_OK) {
        SwapInteger(attributes->PortFcId);
        withhold_fcp_unless_target(handle, *attributes);
    }
    return status;
}
