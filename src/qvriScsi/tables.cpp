#include "qvriScsi/tables.h"

#include "qvriScsi/data_access/inventory.h"

namespace {

mib::Table<iSCSIHBA> instances;
mib::Table<iSCSIPortal> portals;
mib::Table<iSCSISession> sessions;

void iScsiInstance_container_load(mib::Rows<iSCSIHBA>& rows)
{
    for (const iSCSIHBA& hba : get_all_iscsi_data().hbas)
        rows[mib::index(hba.Index)] = hba;
}

// A portal that is no longer listed keeps its row.
void iScsiPortal_container_load(mib::Rows<iSCSIPortal>& rows)
{
    for (const iSCSIPortal& portal : get_all_iscsi_data().portals)
        rows[mib::index(portal.HbaIndex, portal.Index)] = portal;
}

void iScsiSession_container_load(mib::Rows<iSCSISession>& rows)
{
    follow_listing(rows, get_all_iscsi_data().sessions);
}

} // namespace

void initialize_table_qvriScsiInstanceAttributesTable()
{
    using Row = iSCSIHBA;
    instances.serve({
        .name = "qvriScsiInstanceAttributesTable",
        .oid = mib::enterprise({169, 2, 2, 1}),
        .cache = iscsi_cache,
        .load = iScsiInstance_container_load,
        .columns =
            {
                {1, mib::gauge(&Row::Index)},       // qvriScsiInstIndex
                {2, text_column(&Row::modelName)},  // qvriScsiInstDescr
                {3, mib::integer(0)},               // qvriScsiInstVersionMin
                {4, mib::integer(0)},               // qvriScsiInstVersionMax
                {5, text_column(&Row::vendorName)}, // qvriScsiInstVendorID
                {6, mib::octets("")},               // qvriScsiInstVendorVersion
                {7, mib::gauge(0)},                 // qvriScsiInstPortalNumber
                {8, mib::gauge(0)},                 // qvriScsiInstNodeNumber
                {9, mib::gauge(0)},                 // qvriScsiInstSessionNumber
                {10, mib::counter(0)},              // qvriScsiInstSsnFailures
                {11, mib::object_id(mib::Oid{})},   // qvriScsiInstLastSsnFailureType
                {12, mib::octets("")},              // qvriScsiInstLastSsnRmtNodeName
            },
    });
}

mib::Oid qvriScsiInstDescr()
{
    return instances.name_of(2, {});
}

void initialize_table_qvriScsiPortalAttributesTable()
{
    using Row = iSCSIPortal;
    constexpr int row_active = 1;
    constexpr int no_digest = 3;
    portals.serve({
        .name = "qvriScsiPortalAttributesTable",
        .oid = mib::enterprise({169, 2, 3, 1}),
        .cache = iscsi_cache,
        .load = iScsiPortal_container_load,
        .columns =
            {
                {1, mib::gauge(&Row::HbaIndex)},      // qvriScsiInstIndex
                {2, mib::gauge(&Row::Index)},         // qvriScsiPortalInstIndex
                {3, mib::integer(row_active)},        // qvriScsiPortalRowStatus
                {4, mib::octets("")},                 // qvriScsiPortalRoles
                {5, mib::integer(&Row::addrType)},    // qvriScsiPortalAddrType
                {6, text_column(&Row::address)},      // qvriScsiPortalAddr
                {7, mib::integer(protocol_tcp)},      // qvriScsiPortalProtocol
                {8, mib::integer(0)},                 // qvriScsiPortalMaxRecvDataSegLength
                {9, mib::integer(0)},                 // qvriScsiPortalPrimaryHdrDigest
                {10, mib::integer(0)},                // qvriScsiPortalPrimaryDataDigest
                {11, mib::integer(no_digest)},        // qvriScsiPortalSecondaryHdrDigest
                {12, mib::integer(no_digest)},        // qvriScsiPortalSecondaryDataDigest
                {13, mib::integer(iscsi::Truth::no)}, // qvriScsiPortalRecvMarker
            },
    });
}

void initialize_table_qvriScsiSessionAttributesTable()
{
    using Row = iSCSISession;
    sessions.serve({
        .name = "qvriScsiSessionAttributesTable",
        .oid = mib::enterprise({169, 2, 11, 1}),
        .cache = iscsi_cache,
        .load = iScsiSession_container_load,
        .columns =
            {
                {1, index_column<Row>(&Row::Place::HbaIndex)}, // qvriScsiSsnInstIndex
                {2, mib::gauge(iscsi::NodeIndex)},             // qvriScsiSsnNodeIndex
                {3, index_column<Row>(&Row::Place::Index)},    // qvriScsiSsnIndex
                {4, mib::integer(0)},                          // qvriScsiSsnDirection
                {5, text_column(&Row::HBAName)},               // qvriScsiSsnInitiatorName
                {6, text_column(&Row::targetName)},            // qvriScsiSsnTargetName
                {7, mib::integer(&Row::TSIH)},
                {8, text_column(&Row::ISID)},
                {9, mib::octets("")},  // qvriScsiSsnInitiatorAlias
                {10, mib::octets("")}, // qvriScsiSsnTargetAlias
                {11, mib::integer(&Row::InitialR2T)},
                {12, mib::integer(&Row::ImmediateData)},
                {13, mib::integer(0)}, // qvriScsiSsnType
                {14, mib::integer(&Row::MaxOutstandingR2T)},
                {15, mib::integer(0)}, // qvriScsiSsnFirstBurstLength
                {16, mib::integer(&Row::MaxBurstLength)},
                {17, mib::gauge(0)},              // qvriScsiSsnConnectionNumber
                {18, mib::object_id(mib::Oid{})}, // qvriScsiSsnAuthIdentity
                {19, mib::integer(&Row::DataSequenceInOrder)},
                {20, mib::integer(&Row::DataPDUInOrder)},
                {21, mib::integer(&Row::ErrorRecoveryLevel)},
            },
    });
}
