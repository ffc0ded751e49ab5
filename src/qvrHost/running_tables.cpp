/*
 * Serves the running user worlds in two tables: the one of HOST-RESOURCES-MIB, keyed by world id,
 * and an enterprise one, numbered from 1. Each loader gets its records through consume_processes
 * and moves them into rows. The tables draw on separate data sets and files, so at a given moment
 * they need not show the same worlds.
 */
#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "qvrHost/data_access/processes.h"
#include "qvrHost/tables.h"

namespace {

// The world id is kept as text in hrSWRun_Identifier, since the index is only a running number.
struct qvrSwRunTable_entry {
    std::uint32_t hrSWRun_index;
    std::string hrSWRun_name;
    std::string hrSWRun_Identifier;
};

mib::Table<ProcessInfo> hr_running;
mib::Table<qvrSwRunTable_entry> running;

// Each table keeps the rows of its last listing while no new one comes.
LastListing hr_running_listing;
// Kept apart from the one above because the two tables read different data sets; a shared one
// would mix up their listings.
LastListing running_listing;

std::vector<ProcessInfo> consume_processes(LastListing& kept, const DataSet& set, const char* file,
                                           const char* loader)
{
    // The text passed in is a temporary that is gone after this statement. That works because the
    // records own their strings and hold no views into it.
    auto processes = parse_processes(kept.consume(set, file).value_or(""));
    if (processes)
        return std::move(*processes);
    // Only a wrong heading leads here. The caller then gets no records, and `loader` serves just
    // to name it in the message.
    mib::log_error("Unexpected contents in %s file.  %s() Failed.\n", file, loader);
    return {};
}

// Worlds without a name get no row. If a world id occurs twice, the first record stays, as
// try_emplace does not overwrite.
void netsnmp_arch_hrSWRun_container_load(mib::Rows<ProcessInfo>& rows)
{
    for (ProcessInfo& process :
         consume_processes(hr_running_listing, data_set::hr_sw_running, data_file::hr_sw_running,
                           "netsnmp_arch_hrSWRun_container_load"))
        if (!process.pname.empty())
            rows.try_emplace(mib::index(process.pid), std::move(process));
}

void netsnmp_arch_swrun_table_container_load(mib::Rows<qvrSwRunTable_entry>& rows)
{
    // Counts every record, nameless ones included. Worlds 2097 and 2101 become rows 1 and 2, with
    // the identifiers "2097" and "2101".
    std::uint32_t number = 0;
    for (ProcessInfo& process :
         consume_processes(running_listing, data_set::sw_running, data_file::sw_running,
                           "netsnmp_arch_swrun_container_load")) {
        ++number;
        rows[mib::index(number)] = {number, std::move(process.pname), std::to_string(process.pid)};
    }
}

} // namespace

void initialize_table_hrSWRunTable()
{
    using Row = ProcessInfo;
    // Being in the listing is all that is known of a world's state, so each row says running.
    constexpr int status_running = 1;
    hr_running.serve({
        .name = "hrSWRunTable",
        .oid = mib::mib2({25, 4, 2}),
        .cache = host_cache,
        .load = netsnmp_arch_hrSWRun_container_load,
        .columns =
            {
                {1, mib::integer(&Row::pid)},                   // hrSWRunIndex
                {2, mib::octets(&Row::pname)},                  // hrSWRunName
                {3, mib::object_id(mib::zeroDotZero())},        // hrSWRunID
                {4, mib::octets(&Row::ppath)},                  // hrSWRunPath
                {5, mib::octets(&Row::pprm)},                   // hrSWRunParameters
                {6, mib::integer(HrSoftwareType::application)}, // hrSWRunType
                {7, mib::integer(status_running)},              // hrSWRunStatus
            },
    });
}

void initialize_table_qvrSwRunningTable()
{
    using Row = qvrSwRunTable_entry;
    // Only columns 1, 2 and 14 come from the row; the others are the same for every world.
    running.serve({
        .name = "qvrHoSwRunning",
        .oid = mib::enterprise({11, 2, 6, 1}),
        .cache = host_cache,
        .load = netsnmp_arch_swrun_table_container_load,
        .columns =
            {
                {1, mib::integer(&Row::hrSWRun_index)},
                {2, mib::octets(&Row::hrSWRun_name)},
                {3, mib::octets("")},  // hrSWRun_description
                {4, mib::octets("")},  // hrSWRun_version
                {5, mib::octets("")},  // hrSWRun_date
                {6, mib::integer(1)},  // hrSWRun_monitor
                {7, mib::integer(2)},  // hrSWRun_state
                {8, mib::integer(1)},  // hrSWRun_count
                {9, mib::integer(1)},  // hrSWRun_CountMin
                {10, mib::integer(1)}, // hrSWRun_CountMax
                {11, mib::octets("")}, // hrSWRun_EventTime
                {12, mib::integer(2)}, // hrSWRun_Status
                {13, mib::integer(1)}, // hrSWRun_ConfigStatus
                {14, mib::octets(&Row::hrSWRun_Identifier)},
                {15, mib::integer(1)}, // hrSWRun_RedundancyMode
            },
    });
}
