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

void start_test_trap()
{
    const auto testtrap_interval =
        static_cast<std::int32_t>(getIntervalEV(IntervalEV::test_trap).value_or(0));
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
