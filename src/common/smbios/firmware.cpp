#include "common/smbios/firmware.h"

#include "common/smbios/records.h"

namespace {

struct Places {
    std::vector<SMBIOS_SYSTEMSLOT> slots;
    std::vector<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION> onboard;
};

template <class Record>
const Record* last_with_handle(const std::vector<Record>& records, std::uint16_t handle)
{
    const auto found =
        std::ranges::find(records.rbegin(), records.rend(), handle, &Record::wHandle);
    return found == records.rend() ? nullptr : &*found;
}

void locate(YVK_FW_TBL& row, const Places& places, std::uint16_t handle)
{
    if (const auto* slot = last_with_handle(places.slots, handle)) {
        row.busNumber = slot->busNum;
        row.deviceNumber = slot->device();
        row.functionNumber = slot->function();
    } else if (const auto* device = last_with_handle(places.onboard, handle)) {
        row.busNumber = device->byBusNumber;
        row.deviceNumber = device->byDeviceNumber;
        row.functionNumber = device->byFunctionNumber;
    }
}

} // namespace

std::vector<YVK_FW_TBL> getFwTable(ByteView table)
{
    const auto correlations = decode_records<JVSMBIOS_DEVICE_COR>(table);
    const Places places{decode_records<SMBIOS_SYSTEMSLOT>(table),
                        decode_records<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION>(table)};
    if (correlations.empty() || (places.slots.empty() && places.onboard.empty()))
        return {};

    std::vector<YVK_FW_TBL> rows;
    for (const auto& firmware : decode_records<JVSMBIOS_FW_INV>(table)) {
        YVK_FW_TBL& row = rows.emplace_back();
        row.fwPackageVerStr = firmware.fwPackageVerStr;
        for (const auto& correlation : correlations) {
            if (correlation.wHandle != firmware.devHandle)
                continue;
            row.Name = correlation.Name;
            row.uefiLoc = correlation.uefiLoc;
            locate(row, places, correlation.devHandle);
        }
    }
    return rows;
}
