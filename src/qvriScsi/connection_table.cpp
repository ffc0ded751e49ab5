#include "common/mib/notification.h"
#include "qvriScsi/data_access/inventory.h"
#include "qvriScsi/tables.h"

#include <utility>

namespace {

using Row = iSCSIConnection;

constexpr int link_up_notification = 169001;
constexpr int link_down_notification = 169002;

struct State {
    mib::Table<Row> table;
    mib::ModuleStatus status;
    // What the first listing shows is no news.
    bool has_baseline = false;
} state;

void iscsi_send_trap(int trapID, Condition condition, const iSCSIHBA& hba)
{
    mib::notify(trapID, condition, {{qvriScsiInstDescr(), mib::octets(hba.modelName)}});
}

void send_traps(const std::vector<iSCSIHBA>& hbas, const RowChanges<Row>& changes)
{
    for (const iSCSIHBA& hba : hbas) {
        const auto on_this_adapter = [&](const Row& row) {
            return row.place.HbaIndex == hba.Index;
        };
        if (std::ranges::any_of(changes.lost, on_this_adapter))
            iscsi_send_trap(link_down_notification, Condition::failed, hba);
        if (std::ranges::any_of(changes.gained, on_this_adapter))
            iscsi_send_trap(link_up_notification, Condition::other, hba);
    }
}

void iScsiConnection_container_load(mib::Rows<Row>& rows)
{
    const IscsiInventory& inventory = get_all_iscsi_data();
    if (!inventory.connections)
        return;

    const RowChanges<Row> changes = follow_listing(rows, *inventory.connections);
    const bool first = !std::exchange(state.has_baseline, true);
    if (first || (changes.lost.empty() && changes.gained.empty()))
        return;

    state.status.set_condition(changes.gained.empty() ? Condition::failed : Condition::ok);
    send_host_config_chg_to_Mox("QVRISCSI");
    send_traps(inventory.hbas, changes);
}

} // namespace

void initialize_table_qvriScsiConnectionAttributesTable(const mib::ModuleStatus& status)
{
    state.status = status;
    state.table.serve({
        .name = "qvriScsiConnectionAttributesTable",
        .oid = mib::enterprise({169, 2, 12, 1}),
        .cache = iscsi_cache,
        .load = iScsiConnection_container_load,
        .columns =
            {
                {1, index_column<Row>(&Row::Place::HbaIndex)},     // qvriScsiCxnAttrInstIndex
                {2, mib::gauge(iscsi::NodeIndex)},                 // qvriScsiCxnAttrNodeIndex
                {3, index_column<Row>(&Row::Place::SessionIndex)}, // qvriScsiCxnAttrSessionIndex
                {4, index_column<Row>(&Row::Place::Index)},        // qvriScsiCxnAttrIndex
                {5, mib::integer(&Row::CID)},
                {6, mib::integer(&Row::State)},
                {7, mib::integer(&Row::LocalAddrType)},
                {8, text_column(&Row::LocalAddr)},
                {9, mib::integer(protocol_tcp)}, // qvriScsiCxnAttrProtocol
                {10, mib::gauge(0)},             // qvriScsiCxnAttrLocalPort
                {11, mib::integer(&Row::RemoteAddrType)},
                {12, text_column(&Row::RemoteAddr)},
                {13, mib::gauge(0)}, // qvriScsiCxnAttrRemotePort
                {14, mib::integer(&Row::MaxRecvDataSegLength)},
                {15, mib::integer(&Row::MaxXmitDataSegLength)},
                {16, mib::integer(&Row::HeaderDigest)}, // qvriScsiCxnAttrHeaderIntegrity
                {17, mib::integer(&Row::DataDigest)},   // qvriScsiCxnAttrDataIntegrity
                {18, mib::integer(&Row::RecvMarker)},
                {19, mib::integer(&Row::SendMarker)},
                {20, mib::integer(0)}, // qvriScsiCxnAttrVersionActive
            },
    });
}
