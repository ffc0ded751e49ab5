#include "qvrIde/disk_table.h"

#include "common/collector/data_set.h"
#include "common/disk/ata.h"
#include "common/mib/log.h"
#include "common/mib/notification.h"
#include "common/mib/table.h"
#include "common/util/fd.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrIde/data_access/records.h"
#include "qvrIde/data_access/sata_data.h"

#include <set>

namespace {

constexpr int disk_status_change = 14004;

// The disks are numbered on from the four of the two parallel channels.
constexpr int parallel_disks = 4;

// The columns' widths.
constexpr std::size_t model_width = 40;
constexpr std::size_t firmware_width = 8;
constexpr std::size_t serial_number_width = 40;
constexpr std::size_t os_name_width = 135;

struct qvrIdeAtaDiskTable_entry : SsdLife {
    int qvrIdeAtaDiskIndex = 0;
    std::string qvrIdeAtaDiskModel;
    std::string qvrIdeAtaDiskFwRev;
    std::string qvrIdeAtaDiskSerialNumber;
    int qvrIdeAtaDiskCapacity = 0;
    std::string qvrIdeAtaDiskOsName;
    MediaType qvrIdeAtaDiskMediaType = MediaType::rotating;
    Condition qvrIdeAtaDiskStatus = Condition::ok;
    int qvrIdeAtaDiskCurrTemperature = 0;
    int ratedMaxTemp = 0;
};
using Row = qvrIdeAtaDiskTable_entry;

struct State {
    mib::Table<Row> disks;
    RateLimit timeToRefreshIde{300s};
} state;

Row new_row(const SataDisk& disk)
{
    // Every reading is 0 until the disk's device has been open.
    Row row;
    static_cast<SsdLife&>(row) = {WearStatus{}, 0, 0, 0};
    row.qvrIdeAtaDiskIndex = disk.diskNum;
    row.qvrIdeAtaDiskModel = text::cut(disk.model, model_width);
    row.qvrIdeAtaDiskFwRev = text::cut(disk.fwrev, firmware_width);
    row.qvrIdeAtaDiskSerialNumber = text::cut(disk.serialnum, serial_number_width);
    row.qvrIdeAtaDiskCapacity = disk.dSize;
    row.qvrIdeAtaDiskOsName = text::cut(disk.sd_dev_name, os_name_width);
    row.qvrIdeAtaDiskMediaType = disk.ssd ? MediaType::solid_state : MediaType::rotating;
    return row;
}

// Disks are numbered by their place in the listing, so a number can pass to another disk. A name
// that is missing proves nothing: a dead disk tells no serial number, just when it is wanted most.
bool is_another_disk(const Row& listed, const Row& known)
{
    const auto differs = [&](const std::string Row::*name) {
        return !(listed.*name).empty() && listed.*name != known.*name;
    };
    return differs(&Row::qvrIdeAtaDiskOsName) || differs(&Row::qvrIdeAtaDiskSerialNumber);
}

Condition status_of_path(std::string_view path_state)
{
    if (text::contains(path_state, "active"))
        return Condition::ok;
    return text::contains(path_state, "dead") ? Condition::failed : Condition::other;
}

void read_device(Row& row, int ratedMaxTemp)
{
    const Fd device = Fd::open(row.qvrIdeAtaDiskOsName, O_RDONLY | O_NONBLOCK);
    if (!device)
        return;

    const int fd = device.get();
    row.qvrIdeAtaDiskFwRev = get_sata_DiskRev(fd).value_or(row.qvrIdeAtaDiskFwRev);
    row.ratedMaxTemp = ratedMaxTemp;
    row.qvrIdeAtaDiskCurrTemperature = sct_parse_current(get_sata_sct_stat(fd).value_or(Bytes()));
    static_cast<SsdLife&>(row) = row.qvrIdeAtaDiskMediaType == MediaType::solid_state
                                     ? assess_ssd(get_sata_pwron(fd), get_sata_ssd_wear(fd))
                                     : SsdLife();
}

// True when the row's status has changed.
bool update(Row& row, const SataDisk& disk)
{
    const Condition OldStatus = row.qvrIdeAtaDiskStatus;
    if (Row listed = new_row(disk); is_another_disk(listed, row))
        row = std::move(listed);
    read_device(row, disk.ratedMaxTemp);
    row.qvrIdeAtaDiskStatus = status_of_path(disk.dstate);
    return row.qvrIdeAtaDiskStatus != OldStatus;
}

void SendIdeTrap(int trapID, const mib::Oid& index, const Row& disk)
{
    mib::notify(trapID, disk.qvrIdeAtaDiskStatus,
                state.disks.varbinds(index, disk, {1, 2, 3, 4, 5, 6, 11, 12}));
}

std::optional<std::string> read_records()
{
    if (!files::owned_by_root(data_file::sata_disks))
        return std::nullopt;
    auto records = files::read(data_file::sata_disks);
    if (!records)
        mib::log_error("\nidedisk_container_load(): fopen  fp is failed to open dev_cmd\n");
    return records;
}

void netsnmp_arch_idedisk_container_load(mib::Rows<Row>& rows, const mib::ModuleStatus& status)
{
    if (!state.timeToRefreshIde.take_turn() || !data_set::ide.ready())
        return;
    const auto records = read_records();
    if (!records)
        return data_set::ide.release();

    Condition worst = Condition::ok;
    std::set<mib::Oid> changed;
    for (const SataDisk& disk : parse_disk_records(*records)) {
        const mib::Oid index = mib::index(sata_controller_index, disk.diskNum);
        const auto [row, is_new] = rows.try_emplace(index, new_row(disk));
        if (update(row->second, disk) && !is_new)
            changed.insert(index);
        worst = std::max(worst, row->second.qvrIdeAtaDiskStatus);
    }
    data_set::ide.release();
    status.set_condition(worst);

    if (!changed.empty())
        send_host_config_chg_to_Mox("QVRIDE");
    for (const mib::Oid& index : changed)
        SendIdeTrap(disk_status_change, index, rows.at(index));
}

int qvrIdeAtaDiskNumber(const Row& row)
{
    return row.qvrIdeAtaDiskIndex + parallel_disks;
}

} // namespace

void initialize_table_qvrIdeAtaDiskTable(const mib::ModuleStatus& status)
{
    state.disks.serve({
        .name = "qvrIdeAtaDiskTable",
        .oid = mib::enterprise({14, 2, 4, 1}),
        .cache = {60s, mib::cache::preload_and_keep_rows},
        .load = [status](auto& rows) { netsnmp_arch_idedisk_container_load(rows, status); },
        .columns =
            {
                {1, mib::integer(sata_controller_index)}, // qvrIdeAtaDiskControllerIndex
                {2, mib::integer(&Row::qvrIdeAtaDiskIndex)},
                {3, mib::octets(&Row::qvrIdeAtaDiskModel)},
                {4, mib::octets(&Row::qvrIdeAtaDiskFwRev)},
                {5, mib::octets(&Row::qvrIdeAtaDiskSerialNumber)},
                {6, mib::integer(&Row::qvrIdeAtaDiskStatus)},
                {7, mib::integer(&Row::qvrIdeAtaDiskStatus)}, // qvrIdeAtaDiskCondition
                {8, mib::integer(&Row::qvrIdeAtaDiskCapacity)},
                {9, mib::integer(1)},  // qvrIdeAtaDiskSmartEnabled
                {10, mib::integer(1)}, // qvrIdeAtaDiskTransferMode
                {11, mib::integer(4)}, // qvrIdeAtaDiskChannel
                {12, mib::integer(&qvrIdeAtaDiskNumber)},
                {13, mib::integer(1)}, // qvrIdeAtaDiskLogicalDriveMember
                {14, mib::integer(1)}, // qvrIdeAtaDiskIsSpare
                {15, mib::octets(&Row::qvrIdeAtaDiskOsName)},
                {16, mib::integer(3)}, // qvrIdeAtaDiskType
                {17, mib::integer(3)}, // qvrIdeAtaDiskSataVersion
                {18, mib::integer(&Row::qvrIdeAtaDiskMediaType)},
                {19, mib::integer(&Row::wear_status)},     // qvrIdeAtaDiskSSDWearStatus
                {20, mib::counter(&Row::power_on_hours)},  // qvrIdeAtaDiskPowerOnHours
                {21, mib::gauge(&Row::percent_used)},      // qvrIdeAtaDiskSSDPercntEndrnceUsed
                {22, mib::counter(&Row::remaining_hours)}, // qvrIdeAtaDiskSSDEstTimeRemainingHours
                {23, mib::gauge(&Row::qvrIdeAtaDiskCurrTemperature)},
                {24, mib::gauge(&Row::ratedMaxTemp)}, // qvrIdeAtaDiskTemperatureThreshold
                {25, mib::gauge(&Row::ratedMaxTemp)}, // qvrIdeAtaDiskMaximumOperatingTemp
                {26, mib::gauge(0)},                  // qvrIdeAtaDiskDestructiveOperatingTemp
            },
    });
}

void force_ide_disk_refresh()
{
    state.timeToRefreshIde.expire();
    state.disks.load();
}
