#include "common/smbios/smbios.h"

#include "common/util/fd.h"

namespace {

constexpr const char* smbios_device = "/vmfs/devices/char/mem/smbios";
constexpr std::size_t max_image_size = 0x10000;

struct State {
    bool loaded = false;
    Bytes table;
    std::vector<YVK_FW_TBL> firmware;
} state;

// The device hands over the whole image in one read.
Bytes read_image()
{
    const Fd device = Fd::open(smbios_device, O_RDONLY | O_SYNC);
    if (!device)
        return {};
    Bytes image(max_image_size);
    image.resize(std::max<ssize_t>(::read(device.get(), image.data(), image.size()), 0));
    return image;
}

} // namespace

bool SmBiosInit(SmbiosScope scope)
{
    if (state.loaded)
        return true;
    const Bytes image = read_image();
    const auto table = find_structure_table(image);
    if (!table)
        return false;

    state.loaded = true;
    state.table.assign(table->begin(), table->end());
    if (scope == SmbiosScope::with_firmware_table)
        state.firmware = getFwTable(state.table);
    return true;
}

void SmBiosDeinit()
{
    state = {};
}

ByteView smbios_table()
{
    return state.table;
}

const std::vector<YVK_FW_TBL>& getYvkFwTable()
{
    return state.firmware;
}

std::optional<std::string> getFwVersionfromBios(int bus, int device)
{
    for (const YVK_FW_TBL& row : state.firmware)
        if (row.busNumber == bus && row.deviceNumber == device)
            return row.fwPackageVerStr;
    return std::nullopt;
}
