// The hypervisor's SMBIOS image, its records and the firmware table made from them.
#include "common/smbios/firmware.h"
#include "common/smbios/records.h"
#include "fuzz/input.h"

namespace {

template <class... Record>
void decode_all(ByteView table)
{
    (decode_records<Record>(table), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView image = fuzz::bytes(data, size);
    // The seeds are structure tables; an image with an entry point is tried as well.
    for (const ByteView table : {image, find_structure_table(image).value_or(ByteView())}) {
        for (const SmbiosStructure& structure : split_structures(table))
            structure.string(structure.byte(4), 64);
        decode_all<SMBIOS_BIOS_INFORMATION, SMBIOS_SYSTEM_INFORMATION, SMBIOS_SYSTEMSLOT,
                   SMBIOS_ONBOARD_DEVICES_EX_INFORMATION, JVSMBIOS_SERV_SYS_ID, JVSMBIOS_DEVICE_COR,
                   JVSMBIOS_QVR_RACK_INFO, SMBIOS_NIC_PORT_MAP_INFO, JVSMBIOS_FW_INV>(table);
        getFwTable(table);
    }
    return 0;
}
