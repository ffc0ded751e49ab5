#include "qvrHost/host.h"

#include "common/channel/nvram.h"
#include "common/collector/distro.h"
#include "common/mib/link.h"
#include "common/mib/status.h"
#include "qvrHost/os_group.h"
#include "qvrHost/tables.h"

namespace {

constexpr mib::ModuleStatus status{
    .entry = 11, .health_slot = std::nullopt, .major = 1, .minor = 35};

distro_id_t myDistro;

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
    init_qvrHostOs(status, myDistro);
    status.end_init();
    start_test_trap();
}
