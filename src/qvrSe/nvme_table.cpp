#include "common/mib/notification.h"
#include "common/mib/scalars.h"
#include "common/mib/table.h"
#include "qvrSe/data_access/nvme_disks.h"
#include "qvrSe/standard_equipment.h"
#include "qvrSe/tables.h"

namespace {

using Row = nvme_disk_table;

enum Notification {
    temperature_failed = 1015,
    temperature_ok = 1016,
    condition_changed = 1017,
    wear_changed = 1018,
};

struct State {
    mib::Table<Row> table;
    Condition qvrSePcieDiskCondition = Condition::ok;
    RateLimit timeToRefreshNVMe{120s};
    RateLimit trapRefreshNVMe{120s};
} state;

struct Change {
    Notification notification;
    mib::Oid instance;
};

void SendNVMeTrap(const Change& change, const Row& disk)
{
    const auto send = [&](std::initializer_list<std::uint32_t> columns) {
        mib::notify(change.notification, disk.status(),
                    state.table.varbinds(change.instance, disk, columns));
    };
    if (change.notification == condition_changed)
        send({1, 2, 3, 8, 11});
    else if (change.notification == wear_changed)
        send({1, 2, 3, 13, 11});
    else
        send({1, 2, 3, 9, 10, 11});
}

// Both temperatures are held against the threshold of this reading. Until a temperature has been
// read together with a threshold, nothing was known of the heat: the disk counts as cool, so that
// the first reading that tells is notified as the first reading of a new disk would be.
std::optional<Notification> temperature_change(const Row& old, const Row& disk)
{
    if (!disk.health || !disk.threshold_temp)
        return std::nullopt;
    const int threshold = *disk.threshold_temp;
    const int before = old.health && old.threshold_temp ? old.health->temp : 0;
    const int now = disk.health->temp;
    if (threshold < now && before <= threshold)
        return temperature_failed;
    if (threshold < before && now <= threshold)
        return temperature_ok;
    return std::nullopt;
}

// A new disk is compared with a healthy one, so that trouble found at start is notified too.
std::vector<Change> compare(const mib::Rows<Row>& before, const mib::Rows<Row>& after)
{
    Row healthy;
    healthy.online = true;

    std::vector<Change> changes;
    for (const auto& [instance, disk] : after) {
        const Row& old = before.contains(instance) ? before.at(instance) : healthy;
        if (disk.status() != old.status())
            changes.push_back({condition_changed, instance});
        if (const auto temperature = temperature_change(old, disk))
            changes.push_back({*temperature, instance});
        if (disk.wearStatus() != old.wearStatus())
            changes.push_back({wear_changed, instance});
    }
    return changes;
}

// A disk that is no longer listed keeps its row.
void netsnmp_arch_pcie_disk_container_load(mib::Rows<Row>& rows)
{
    if (!state.timeToRefreshNVMe.take_turn())
        return;
    auto disks = get_nvme_disks();
    if (!disks)
        return;

    const mib::Rows<Row> before = rows;
    state.qvrSePcieDiskCondition = Condition::ok;
    for (Row& disk : *disks) {
        Row& row = rows[mib::index(disk.bus, disk.dev, disk.func)];
        disk.fill_gaps_from(row);
        row = disk;
        if (disk.opened)
            state.qvrSePcieDiskCondition = std::max(state.qvrSePcieDiskCondition, disk.status());
    }

    const std::vector<Change> changes = compare(before, rows);
    if (!changes.empty())
        send_host_config_chg_to_Mox(standard_equipment_group);
    for (const Change& change : changes)
        SendNVMeTrap(change, rows.at(change.instance));
}

// What was never read is served as empty, or 0.
template <class Reading, class Field = std::identity>
auto last_known(std::optional<Reading> Row::*reading, Field field = {})
{
    return [=](const Row& disk) { return std::invoke(field, (disk.*reading).value_or(Reading{})); };
}

} // namespace

void init_qvrSePcieDiskTable()
{
    state.table.serve({
        .name = "qvrSePcieDiskTable",
        .oid = mib::enterprise({1, 2, 23, 1}),
        .cache = {120s, mib::cache::preload_and_keep_rows},
        .load = netsnmp_arch_pcie_disk_container_load,
        .columns =
            {
                {1, mib::integer(&Row::bus)},
                {2, mib::integer(&Row::dev)},
                {3, mib::integer(&Row::func)},
                {4, mib::octets(last_known(&Row::identity, &NvmeIdentity::model))},
                {5, mib::octets(last_known(&Row::identity, &NvmeIdentity::fwrev))},
                {6, mib::octets(last_known(&Row::identity, &NvmeIdentity::serialnum))},
                {7, mib::gauge(last_known(&Row::size))},
                {8, mib::integer(&Row::status)},
                {9, mib::integer(last_known(&Row::health, &NvmeHealth::temp))},
                {10, mib::integer(last_known(&Row::threshold_temp))},
                {11, mib::octets(&Row::hwloc)},
                {12, mib::octets(&Row::devname)},
                {13, mib::integer(&Row::wearStatus)},
                {14, mib::counter(last_known(&Row::health, &NvmeHealth::poweronhours))},
                {15, mib::gauge(last_known(&Row::health, &NvmeHealth::percentused))},
            },
    });
    mib::serve({
        .name = "qvrSePcieDisk",
        .oid = mib::enterprise({1, 2, 23, 2}),
        .unknown_mode_in = "qvrSePciDisk_handler",
        .unknown_object_in = "qvrSePcieDisk_handler",
        .scalars = {{2, mib::integer([] { return state.qvrSePcieDiskCondition; })}},
    });
}

void check_nvme_status()
{
    if (!state.trapRefreshNVMe.take_turn())
        return;
    state.timeToRefreshNVMe.expire();
    state.table.load();
}
