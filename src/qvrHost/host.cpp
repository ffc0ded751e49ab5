#include "qvrHost/host.h"

#include "common/channel/nvram.h"
#include "common/collector/data_set.h"
#include "common/collector/distro.h"
#include "common/mib/link.h"
#include "common/mib/status.h"
#include "qvrHost/os_group.h"
#include "qvrHost/tables.h"

namespace {

constexpr mib::ModuleStatus status{
    .entry = 11, .health_slot = std::nullopt, .major = 1, .minor = 35};

distro_id_t myDistro;

// Where the start-up pass could not read the identity, the collector lists it again until it can
// be read.
const distro_id_t& current_distro()
{
    if (distro_known() || !data_set::os_version.ready())
        return myDistro;
    myDistro = getDistro();
    if (!distro_known())
        data_set::os_version.release();
    return myDistro;
}

// How soon an interval that could not be read is asked for again.
constexpr auto interval_retry = 60s;

void start_test_trap()
{
    const auto stored = getIntervalEV(IntervalEV::test_trap);
    if (!stored) {
        // A read that failed is no interval, and not the "off" of a stored 0.
        mib::call_after(interval_retry, start_test_trap);
        return;
    }
    const auto testtrap_interval = static_cast<std::int32_t>(*stored);
    if (testtrap_interval < 1)
        return;
    SendqvrHostGenericTrap();
    mib::repeat_every(std::chrono::seconds(testtrap_interval), SendqvrHostGenericTrap);
}

} // namespace

void init_distro()
{
    myDistro = getDistro();
    if (!distro_known())
        data_set::os_version.release();
}

void init_qvrHost()
{
    status.begin_init();
    initialize_table_qvrHoFileSysTable();
    initialize_table_qvrHoSwVer();
    initialize_table_hrSWInstalledTable();
    initialize_table_qvrSwRunningTable();
    initialize_table_hrSWRunTable();
    init_qvrHostOsMem();
    init_qvrHostOs(status, current_distro);
    status.end_init();
    start_test_trap();
}
