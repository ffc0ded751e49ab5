#include "common/smbios/records.h"

#include "common/util/text.h"

#include <byteswap.h>

namespace {

// The longest texts that the records carry.
constexpr std::size_t id_text = 31;
constexpr std::size_t short_text = 63;
constexpr std::size_t usual_text = 127;
constexpr std::size_t long_text = 255;

struct RFC4122uuid_t {
    std::uint32_t time_low;
    std::uint16_t time_mid;
    std::uint16_t time_hi_and_version;
    std::uint8_t clock_seq_hi_and_reserved;
    std::uint8_t clock_seq_low;
    std::uint8_t node[6];
};
static_assert(sizeof(RFC4122uuid_t) == 16);

// Some firmware stores the three leading fields in network order. The version and the top of the
// time stamp give it away.
bool in_network_order(const RFC4122uuid_t& uuid)
{
    constexpr unsigned straight = 0x11D0;
    constexpr unsigned swapped = 0xD011;
    const unsigned value = uuid.time_hi_and_version;
    return (value & straight) != straight && (value & swapped) == swapped;
}

std::string uuid_text(RFC4122uuid_t uuid)
{
    if (in_network_order(uuid)) {
        uuid.time_low = bswap_32(uuid.time_low);
        uuid.time_mid = bswap_16(uuid.time_mid);
        uuid.time_hi_and_version = bswap_16(uuid.time_hi_and_version);
    }
    std::string result =
        text::format("%08x-%04x-%04x-%02x%02x-", uuid.time_low, uuid.time_mid,
                     uuid.time_hi_and_version, uuid.clock_seq_hi_and_reserved, uuid.clock_seq_low);
    for (const std::uint8_t octet : uuid.node)
        result += text::format("%02x", octet);
    return result;
}

} // namespace

void SMBIOS_BIOS_INFORMATION::decode(const SmbiosStructure& raw)
{
    constexpr int rom_block_kib = 64;
    vendor = raw.string(4, usual_text);
    version = raw.string(5, short_text);
    address = raw.word(6);
    releaseDate = raw.string(8, short_text);
    if (raw.length() > 9)
        romSize = (raw.byte(9) + 1) * rom_block_kib;
    characteristics = raw.field<decltype(characteristics)>(10);
    if (raw.length() < 21)
        return;
    extCharacteristics1 = raw.byte(18);
    extCharacteristics2 = raw.byte(19);
}

void SMBIOS_SYSTEM_INFORMATION::decode(const SmbiosStructure& raw)
{
    if (raw.length() < 8)
        return;
    manufacturer = raw.string(4, short_text);
    productName = raw.string(5, usual_text);
    version = raw.string(6, usual_text);
    serialNumber = raw.string(7, usual_text);
    if (raw.length() >= 25) {
        systemUUID = uuid_text(raw.field<RFC4122uuid_t>(8));
        wakeupType = raw.byte(24);
    }
    skuNumber = raw.length() >= 27 ? raw.string(25, usual_text) : ".";
    family = raw.string(26, short_text);
}

void SMBIOS_SYSTEMSLOT::decode(const SmbiosStructure& raw)
{
    slotDesignation = raw.string(4, usual_text);
    slotType = raw.byte(5);
    dataBusWidth = raw.byte(6);
    currentUsage = raw.byte(7);
    slotLength = raw.byte(8);
    slotID = raw.word(9);
    characteristics1 = raw.byte(11);
    characteristics2 = raw.byte(12);
    segmentGroupNum = raw.word(13);
    busNum = raw.byte(15);
    devFuncNum = raw.byte(16);
}

void SMBIOS_ONBOARD_DEVICES_EX_INFORMATION::decode(const SmbiosStructure& raw)
{
    constexpr unsigned enabled = 0x80;
    byReference = raw.string(4, usual_text);
    byDeviceType = raw.byte(5) & ~enabled;
    byDevTypeInstance = raw.byte(6);
    wSegment = raw.word(7);
    byBusNumber = raw.byte(9);
    byDeviceNumber = pci::devfn_device(raw.byte(10));
    byFunctionNumber = pci::devfn_function(raw.byte(10));
}

void JVSMBIOS_SERV_SYS_ID::decode(const SmbiosStructure& raw)
{
    if (raw.length() == 5)
        serverSystemIdStr = raw.string(4, id_text);
}

void JVSMBIOS_DEVICE_COR::decode(const SmbiosStructure& raw)
{
    devHandle = raw.word(4);
    smbusHandle = raw.word(6);
    pciVendor = raw.word(8);
    pciDevice = raw.word(10);
    pciSubVen = raw.word(12);
    pciSubDev = raw.word(14);
    pciClass = raw.byte(16);
    pciSubClass = raw.byte(17);
    parentHandle = raw.word(18);
    flags = raw.word(20);
    devType = raw.byte(22);
    devLoc = raw.byte(23);
    devInst = raw.byte(24);
    devSubInst = raw.byte(25);
    bay = raw.byte(26);
    enc = raw.byte(27);
    uefiPath = raw.string(28, usual_text);
    uefiName = raw.string(29, usual_text);
    Name = raw.string(30, usual_text);
    uefiLoc = raw.string(31, usual_text);
    map2dev = raw.word(32);
}

void JVSMBIOS_QVR_RACK_INFO::decode(const SmbiosStructure& raw)
{
    if (raw.length() < 11)
        return;
    rackName = raw.string(4, long_text);
    enclosureName = raw.string(5, usual_text);
    enclosureModel = raw.string(6, usual_text);
    enclosureBayNumber = text::number<std::uint8_t>(raw.string(7, usual_text));
    totalEnclosureBays = raw.byte(8);
    usedEnclosureBays = raw.byte(9);
    enclosureSerialNumber = raw.string(10, usual_text);
}

void SMBIOS_NIC_PORT_MAP_INFO::decode(const SmbiosStructure& raw)
{
    constexpr std::size_t first_connector = 6;
    if (raw.length() < first_connector)
        return;
    byGbxTableVersion = raw.byte(4);
    byIOBays = (raw.length() - first_connector) / sizeof(Connector);
    for (std::size_t i = 0; i < GbxConnectorEntry.size(); ++i)
        GbxConnectorEntry[i] = raw.field<Connector>(first_connector + i * sizeof(Connector));
}

void JVSMBIOS_FW_INV::decode(const SmbiosStructure& raw)
{
    devHandle = raw.word(4);
    fwPackageVer = raw.field<std::uint32_t>(6);
    fwPackageVerStr = raw.string(10, usual_text);
}
