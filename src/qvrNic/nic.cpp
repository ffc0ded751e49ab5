/*
 * Brings up the NIC module by registering its tables and scalars between the begin and end calls
 * on nic_status. The two scalars defined here hold no value of their own: their getters ask the
 * model for its adapter list when called.
 */
#include "qvrNic/nic.h"

#include "common/mib/scalars.h"
#include "qvrNic/data_access/model.h"
#include "qvrNic/tables.h"

namespace {

// Drawn from the physical adapters, not from rows of the logical table.
Condition get_qvrNicIfLogMapOverallCondition()
{
    return overall_condition(pstrGetNicMibVariables().pIfPhys);
}

// Counts the model's adapters, so it is 0 when there are none.
std::size_t get_interfaceIfNumber()
{
    return pstrGetNicMibVariables().pIfPhys.size();
}

void initialize_qvrNicIfLogMapOverallCondition()
{
    mib::serve({
        .name = "qvrNicIfLogMapOverallCondition",
        .oid = mib::enterprise({18, 2, 2}),
        .unknown_mode_in = "qvrNicIfLogMapOverallCondition_handler",
        .unknown_object_in = "qvrNicIfLogMapOverallCondition_handler",
        .scalars = {{2, mib::integer(&get_qvrNicIfLogMapOverallCondition)}},
    });
}

void initialize_interfaceIfNumber()
{
    mib::serve({
        .name = "interfaceIfNumber",
        .oid = mib::mib2({2}),
        .unknown_mode_in = "interfaceIfNumber_handler",
        .unknown_object_in = "interfaceIfNumber_handler",
        .scalars = {{1, mib::integer(&get_interfaceIfNumber)}},
    });
}

} // namespace

void init_qvrNic()
{
    nic_status.begin_init();
    // Comes ahead of all the registrations, so that no table or scalar is offered before this call
    // has returned.
    InitLibQvrNic();
    initialize_table_qvrNicIfPhysAdapterTable();
    initialize_table_qvrNicIfLogMapTable();
    initialize_qvrNicIfLogMapOverallCondition();
    initialize_table_interfaceTable();
    initialize_interfaceIfNumber();
    initialize_table_ipAddressTable();
    initialize_table_ipRouteTable();
    mib::serve({
        .name = "qvrNic",
        .oid = mib::enterprise({18, 1}),
        .unknown_mode_in = "qvrNic_handlery",
        .unknown_object_in = "qvrNic_handler",
        .scalars = nic_status.revision_scalars(),
    });
    nic_status.end_init();
}
