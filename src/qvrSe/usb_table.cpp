#include "common/collector/data_set.h"
#include "common/mib/notification.h"
#include "common/mib/table.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrSe/data_access/usb_discovery.h"
#include "qvrSe/data_access/usb_log.h"
#include "qvrSe/standard_equipment.h"
#include "qvrSe/tables.h"

namespace {

using Row = qvrSeUSBPortTable_entry;

constexpr const char* usb_device_list = "/vmfs/devices/usbdevices";
// Keeps a restart from notifying the same events again.
constexpr const char* lastTStamp = "/opt/yvk/yvkusb-tstamp.txt";

constexpr int qvrSeUSBPortIndex = 1;
enum Notification {
    read_errors = 1010,
    write_errors = 1011,
    redundancy_lost = 1012,
    redundancy_regained = 1013,
    sync_failed = 1014,
};

struct State {
    mib::Table<Row> table;
    std::optional<Row> usb_dev;
    UsbLog log;
    RateLimit trapRefreshUsb{60s};
} state;

void SendUSBTrap(Notification notification, std::initializer_list<std::uint32_t> details = {})
{
    const Row& kit = *state.usb_dev;
    const mib::Oid instance = mib::index(qvrSeUSBPortIndex);
    mib::notify(notification, kit.Status,
                mib::concatenate(state.table.varbinds(instance, kit, {1, 5, 8, 9, 10, 11}),
                                 state.table.varbinds(instance, kit, details)));
}

void send_traps(const usb_trap_st& traps)
{
    if (traps == usb_trap_st{})
        return;
    send_host_config_chg_to_Mox(standard_equipment_group);

    if (traps.cardSyncFailed)
        SendUSBTrap(sync_failed);

    // Where redundancy both went and came, the last word is the state that it is in.
    const bool redundant = state.usb_dev->Status == Condition::ok;
    if (traps.redundancyRestored && !redundant)
        SendUSBTrap(redundancy_regained);
    if (traps.redundancyLost)
        SendUSBTrap(redundancy_lost, {19});
    if (traps.redundancyRestored && redundant)
        SendUSBTrap(redundancy_regained);

    for (const int card : {0, 1}) {
        if (traps.read_error[card])
            SendUSBTrap(read_errors, {13, 15, 20});
        if (traps.write_error[card])
            SendUSBTrap(write_errors, {14, 16, 20});
    }
}

void writeUsbDevName()
{
    if (!state.usb_dev->vorlane_LogFileDev.empty())
        files::replace(data_file::usb_log_device, state.usb_dev->vorlane_LogFileDev);
}

void read_Vorlane_error_log()
{
    if (!state.usb_dev)
        netsnmp_arch_usb_init();
    if (!state.usb_dev || !data_set::usb_log.ready())
        return;

    // When dd has failed there is no copy; the marker has to go all the same, or none would follow.
    if (const auto copy = files::read(data_file::usb_log)) {
        const ByteView log = bytes::slice(bytes::of_text(*copy), 0, data_file::usb_log_size);
        send_traps(state.log.get_latest_events(log, *state.usb_dev));
        files::replace(lastTStamp, state.log.lastTimeStamp());
    }
    writeUsbDevName();
    data_set::usb_log.release({data_file::usb_log});
}

void netsnmp_arch_usbport_container_load(mib::Rows<Row>& rows)
{
    if (!state.usb_dev)
        return;
    read_Vorlane_error_log();
    rows[mib::index(qvrSeUSBPortIndex)] = *state.usb_dev;
}

} // namespace

void netsnmp_arch_usb_init()
{
    // Until the devices have been listed nothing is known of the kit: the collector lists them
    // again.
    if (!data_set::usb_devices.ready())
        return;
    const std::string storage_devices = files::read(data_file::usb_devices).value_or("");
    // Nor is anything known from output that lists no device: the kit would be taken for absent
    // until yvkd restarts. The marker's going asks for another listing.
    if (!lists_storage_devices(storage_devices))
        return data_set::usb_devices.release();
    state.usb_dev = find_usb_kit(storage_devices, files::read(usb_device_list).value_or(""));
    if (!state.usb_dev)
        return;
    state.log = UsbLog(text::word(files::read(lastTStamp).value_or("")));
    writeUsbDevName();
}

void init_qvrSeUSBPortTable()
{
    state.table.serve({
        .name = "qvrSeUSBPortTable",
        .oid = mib::enterprise({1, 2, 15, 1}),
        .cache = {60s, mib::cache::on_demand},
        .load = netsnmp_arch_usbport_container_load,
        .columns =
            {
                {1, mib::integer(qvrSeUSBPortIndex)},
                {2, mib::integer(2)}, // qvrSeUSBPortType
                {3, mib::octets("")}, // qvrSeUSBPortHwLocation
                {4, mib::integer(3)}, // qvrSeUSBPortStatus
                {5, mib::octets(&Row::Name)},
                {6, mib::integer(&Row::Capacity)},
                {7, mib::octets(&Row::Manufacturer)},
                {8, mib::octets(&Row::Model)},
                {9, mib::octets(&Row::FWVersion)},
                {10, mib::octets(&Row::SerialNumber)},
                {11, mib::octets(&Row::PartNumber)},
                {12, mib::integer(&Row::Count)},
                {13, mib::octets(&Row::ReadErrorCount)},
                {14, mib::octets(&Row::WriteErrorCount)},
                {15, mib::octets(&Row::ReadThreshold)},
                {16, mib::octets(&Row::WriteThreshold)},
                {17, mib::integer(&Row::Status)},
                {18, mib::integer(1)}, // qvrSeUSBPortDeviceFeature
                {19, mib::integer(&Row::FailedSlot)},
                {20, mib::integer(&Row::LastSlotWithError)},
                {21, mib::integer(&Row::FaultTolerance)},
                {22, mib::octets(&Row::Present)},
            },
    });
}

void check_usb_device_events()
{
    if (state.trapRefreshUsb.take_turn())
        read_Vorlane_error_log();
}
