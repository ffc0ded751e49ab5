/*
 * Checks how SMBIOS data is found, split into structures and decoded into typed records, and how
 * firmware versions are tied to PCI addresses. Small helpers build structures byte by byte, join
 * them and put an entry point in front, so each test controls the exact layout. Decoding is tested
 * on such bytes directly. The last tests go through SmBiosInit(), which reads the device file into
 * shared state that the lookups use until SmBiosDeinit() releases it.
 */
#include "common/smbios/smbios.h"

#include "support/host.h"

#include <gmock/gmock.h>

#include <numeric>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

constexpr const char* device_path = "/vmfs/devices/char/mem/smbios";

// `fields` begin at offset 4.
Bytes structure(std::uint8_t type, std::uint8_t handle, const Bytes& fields,
                const std::vector<std::string>& strings = {})
{
    // The length byte covers the four header bytes and the fields but not the strings, which
    // follow the formatted part.
    Bytes raw{type, static_cast<std::uint8_t>(4 + fields.size()), handle, 0};
    bytes::append(raw, fields);
    for (const std::string& string : strings)
        bytes::append(raw, bytes::of_text(string + '\0'));
    // Each string already has its own zero, and one more ends the set. A structure without strings
    // still needs two zeros.
    raw.resize(raw.size() + (strings.empty() ? 2 : 1));
    return raw;
}

Bytes join(const std::vector<Bytes>& pieces)
{
    Bytes all;
    for (const Bytes& piece : pieces)
        bytes::append(all, piece);
    return all;
}

// The table length is a 16-bit number at offset 22, and only its low byte is set, so 255 is the
// largest length that can be given. The tests place the table directly behind these 31 bytes.
Bytes entry_point(std::uint8_t table_length)
{
    Bytes raw{'_', 'S', 'M', '_', 0, 31};
    raw.resize(31);
    raw[22] = table_length;
    return raw;
}

template <class Record>
Record decode(const Bytes& fields, const std::vector<std::string>& strings = {})
{
    return decode_records<Record>(structure(Record::type, 1, fields, strings)).at(0);
}

// Each byte holds its own offset.
Bytes counting(std::size_t length)
{
    Bytes fields(length - 4);
    std::iota(fields.begin(), fields.end(), 4);
    return fields;
}

// Bus and device-function stand at offsets 15 and 16, which makes the structure 17 bytes long, or
// 19 with its closing zeros.
Bytes slot(std::uint8_t handle, std::uint8_t bus, std::uint8_t devfn)
{
    return structure(9, handle, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, bus, devfn});
}

// An onboard device has its bus at offset 9 and its device-function at offset 10.
Bytes onboard(std::uint8_t handle, std::uint8_t bus, std::uint8_t devfn)
{
    return structure(41, handle, {0, 0, 0, 0, 0, bus, devfn});
}

// `place` is the handle of the slot or onboard device that this record describes. The bytes 1 and
// 2 at offsets 30 and 31 are string numbers, for the name and for "there".
Bytes correlation(std::uint8_t handle, std::uint8_t place, const std::string& name)
{
    return structure(203, handle, join({{place, 0}, Bytes(24), {1, 2}}), {name, "there"});
}

// `device` is the handle of a correlation record, through which the version is tied to a place.
// The closing 1 is the number of the version string.
Bytes firmware(std::uint8_t device, const std::string& version)
{
    return structure(240, 0, {device, 0, 0, 0, 0, 0, 1}, {version});
}

void install_image(const Bytes& image)
{
    host::write(device_path, std::string(image.begin(), image.end()));
}

TEST(SmbiosRecords, StringsArePrintableAndCutOrUndefined)
{
    // String numbers start at 1, so 0 and numbers past the last string are undefined. An empty
    // string is a lone zero that ends the set, so "two" behind it cannot be reached. Bytes that
    // are not printable ASCII become dots, and text is cut to 31 characters.
    const struct {
        std::uint8_t number;
        std::vector<std::string> strings;
        std::string expected;
    } cases[] = {
        {2, {"one", "two"}, "two"},
        {0, {"one"}, "Undefined"},
        {3, {"one", "two"}, "Undefined"},
        {1, {}, "Undefined"},
        {2, {"", "two"}, "Undefined"},
        {1, {"a\tb\x7f\xe9 ~"}, "a.b.. ~"},
        {1, {std::string(40, 'x')}, std::string(31, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode<JVSMBIOS_SERV_SYS_ID>({c.number}, c.strings).serverSystemIdStr,
                  c.expected);
}

TEST(SmbiosRecords, NumbersComeFromTheirOffsets)
{
    const auto bios = decode<SMBIOS_BIOS_INFORMATION>(counting(21));
    // The ROM size is stored as a count of 64K blocks less one, so the 9 at its offset gives (9 +
    // 1) * 64 = 640.
    EXPECT_EQ(
        std::tuple(bios.address, bios.romSize, bios.extCharacteristics1, bios.extCharacteristics2),
        std::tuple(0x0706U, 640, 18, 19));
    EXPECT_THAT(bios.characteristics, ElementsAre(10, 11, 12, 13, 14, 15, 16, 17));

    const auto s = decode<SMBIOS_SYSTEMSLOT>(counting(17));
    EXPECT_EQ(std::tuple(s.slotType, s.dataBusWidth, s.currentUsage, s.slotLength, s.slotID,
                         s.characteristics1, s.characteristics2, s.segmentGroupNum, s.busNum,
                         s.devFuncNum),
              std::tuple(5, 6, 7, 8, 0x0A09, 11, 12, 0x0E0D, 15, 16));

    // The top bit of 0x85 is not part of the type, which leaves 5. 0xFA is 250, or 31 * 8 + 2:
    // device 31, function 2.
    const auto o = decode<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION>({0, 0x85, 6, 7, 8, 9, 0xFA});
    EXPECT_EQ(std::tuple(o.byDeviceType, o.byDevTypeInstance, o.wSegment, o.byBusNumber,
                         o.byDeviceNumber, o.byFunctionNumber),
              std::tuple(5, 6, 0x0807, 9, 31, 2));

    const auto c = decode<JVSMBIOS_DEVICE_COR>(counting(34));
    EXPECT_EQ(
        std::tuple(c.devHandle, c.pciVendor, c.pciSubDev, c.pciSubClass, c.flags, c.bay, c.map2dev),
        std::tuple(0x0504, 0x0908, 0x0F0E, 17, 0x1514, 26, 0x2120));

    // Five connectors; the last port of the fourth is the bytes 0x44 0x45.
    const auto map = decode<SMBIOS_NIC_PORT_MAP_INFO>(counting(6 + 5 * 16));
    const auto port = map.GbxConnectorEntry[3][7];
    EXPECT_EQ(map.byIOBays, 5);
    EXPECT_THAT((std::vector<int>{port.mezzPortNumber, port.connection, port.portOffsetFromSVBBay,
                                  port.bayWidth}),
                ElementsAre(0, 4, 5, 0));
}

TEST(SmbiosRecords, UuidIsSwappedOnlyWhenStoredInNetworkOrder)
{
    // The UUID begins at offset 8, so these two bytes are its seventh and eighth, the group that
    // holds the version digit.
    const auto system = [](std::uint8_t first, std::uint8_t second) {
        Bytes fields = counting(25);
        fields[10] = first;
        fields[11] = second;
        return decode<SMBIOS_SYSTEM_INFORMATION>(fields);
    };
    // All three inputs are the same but for that group. Where the version 1 of 11d0 is stored in
    // the second byte, the first three groups are read low byte first; where it is in the first
    // byte, they are printed as stored. 0xFFFF fits neither and is read low byte first.
    EXPECT_EQ(system(0xD0, 0x11).systemUUID, "0b0a0908-0d0c-11d0-1011-121314151617");
    EXPECT_EQ(system(0x11, 0xD0).systemUUID, "08090a0b-0c0d-11d0-1011-121314151617");
    EXPECT_EQ(system(0xFF, 0xFF).systemUUID, "0b0a0908-0d0c-ffff-1011-121314151617");
}

TEST(SmbiosRecords, ShortStructuresLackTheirLaterFields)
{
    // There are enough strings for every number that counting() yields here, so an empty result
    // comes from the structure's length and not from a missing string.
    const std::vector<std::string> strings(30, "text");
    EXPECT_EQ(decode<SMBIOS_SYSTEM_INFORMATION>(counting(7), strings).manufacturer, "");
    // The UUID's 16 bytes end at offset 23 and would fit in 24 bytes, but the UUID is taken only
    // from a length of 25. At that length the SKU number is still absent and reads as a dot.
    EXPECT_EQ(decode<SMBIOS_SYSTEM_INFORMATION>(counting(24), strings).systemUUID, "");
    EXPECT_EQ(decode<SMBIOS_SYSTEM_INFORMATION>(counting(25), strings).skuNumber, ".");
    EXPECT_EQ(decode<SMBIOS_SYSTEM_INFORMATION>(counting(26), strings).family, "");
    EXPECT_EQ(decode<SMBIOS_BIOS_INFORMATION>(counting(20), strings).extCharacteristics1, 0);
    EXPECT_EQ(decode<JVSMBIOS_SERV_SYS_ID>(counting(6), strings).serverSystemIdStr, "");
    EXPECT_EQ(decode<JVSMBIOS_QVR_RACK_INFO>(counting(10), strings).rackName, "");

    // The strings that follow must not be taken for fields.
    const auto cut_slot = decode<SMBIOS_SYSTEMSLOT>(counting(14), strings);
    // Fourteen bytes end in the middle of the segment number at offset 13, so it stays 0 and is
    // not made up from half a field and the first string.
    EXPECT_EQ(std::tuple(cut_slot.slotID, cut_slot.segmentGroupNum, cut_slot.busNum),
              std::tuple(0x0A09, 0, 0));
    const auto device = decode<JVSMBIOS_DEVICE_COR>(counting(30), strings);
    EXPECT_EQ(std::tuple(device.uefiName, device.Name, device.map2dev), std::tuple("text", "", 0));
}

TEST(SmbiosTable, EndsAtItsLengthAtTheBytesReadOrAtDamage)
{
    const auto slots_in = [](const Bytes& image) {
        return decode_records<SMBIOS_SYSTEMSLOT>(find_structure_table(image).value()).size();
    };
    const Bytes two = join({slot(1, 1, 0), slot(2, 2, 0)}); // 19 bytes each
    // The entry point need not be at the start of the image: it is found at offset 8 here, though
    // not at offset 2 below.
    EXPECT_EQ(slots_in(join({Bytes(8), entry_point(38), two})), 2U);
    EXPECT_EQ(slots_in(join({entry_point(19), two})), 1U);
    // A structure length of 2 is less than the header itself, so reading stops there and the two
    // slots behind it are not reached.
    EXPECT_EQ(slots_in(join({entry_point(255), slot(1, 1, 0), {9, 2, 0, 0, 0, 0}, two})), 1U);
    // A slot counts once its 17 formatted bytes are present, even without its closing zeros. So 16
    // bytes give none, 17 give one and 36 give two.
    for (std::size_t kept = 0; kept < two.size(); ++kept)
        EXPECT_EQ(slots_in(join({entry_point(255), Bytes(two.begin(), two.begin() + kept)})),
                  (kept + 2) / 19);

    EXPECT_FALSE(find_structure_table(join({Bytes(2), entry_point(38), two})));
    EXPECT_FALSE(find_structure_table(Bytes{'_', 'S', 'M', '_', 0, 31}));
}

TEST(SmbiosFirmware, VersionsAreJoinedToSlotsBeforeOnboardDevices)
{
    const Bytes links = join({correlation(11, 1, "card"), correlation(12, 2, "chip"),
                              firmware(12, "2.0"), firmware(11, "1.0"), firmware(13, "3.0")});
    // Handle 1 is used by an onboard device and by a slot, and the slot wins although it comes
    // second. 0x0A is device 1, function 2, and 0x11 is device 2, function 1.
    const Bytes places = join({onboard(1, 9, 0), slot(1, 5, 0x0A), onboard(2, 7, 0x11)});
    // The rows follow the order of the firmware records. Version 3.0 points to handle 13, which
    // has no correlation record, so it is listed without an address or names.
    EXPECT_THAT(getFwTable(join({links, places})),
                ElementsAre(FieldsAre(7, 2, 1, "2.0", "chip", "there"),
                            FieldsAre(5, 1, 2, "1.0", "card", "there"),
                            FieldsAre(0, 0, 0, "3.0", "", "")));
    // The table stays empty when there are no places at all or no correlation records at all.
    EXPECT_THAT(getFwTable(links), IsEmpty());
    EXPECT_THAT(getFwTable(join({places, firmware(11, "1.0")})), IsEmpty());
}

TEST(SmbiosReader, ReadsTheHostsTable)
{
    ASSERT_TRUE(SmBiosInit(SmbiosScope::with_firmware_table));
    const auto bios = getSmbiosRecordsByType<SMBIOS_BIOS_INFORMATION>().at(0);
    EXPECT_EQ(std::tuple(bios.vendor, bios.version, bios.releaseDate),
              std::tuple("ZV Systems", "T38 v2.10", "03/15/2019"));
    const auto s = getSmbiosRecordsByType<SMBIOS_SYSTEM_INFORMATION>().at(0);
    EXPECT_EQ(std::tuple(s.productName, s.serialNumber, s.systemUUID, s.skuNumber, s.family),
              std::tuple("Talvane T380", "ZV19X0042A", "5a563338-3000-4a21-9c07-0242ac110042",
                         "Z38000-B01", "Talvane"));
    const auto r = getSmbiosRecordsByType<JVSMBIOS_QVR_RACK_INFO>().at(0);
    EXPECT_EQ(
        std::tuple(r.rackName, r.enclosureBayNumber, r.totalEnclosureBays, r.enclosureSerialNumber),
        std::tuple("Rack 12", 3, 16, "ZV19E0007C"));
    EXPECT_EQ(getFwVersionfromBios(0x02, 0), "20.14.54");
    EXPECT_EQ(getFwVersionfromBios(0x86, 0), "12.4.270.3");
    // The bus is known but has no firmware row for device 1, which gives nullopt rather than an
    // empty version.
    EXPECT_EQ(getFwVersionfromBios(0x86, 1), std::nullopt);
    SmBiosDeinit();
}

TEST(SmbiosReader, LoadsOnceUntilReleased)
{
    install_image(join({entry_point(255), slot(1, 5, 1), slot(2, 5, 0), correlation(11, 1, "a"),
                        correlation(12, 2, "b"), firmware(11, "first"), firmware(12, "second")}));
    ASSERT_TRUE(SmBiosInit(SmbiosScope::records_only));
    // The second call succeeds but loads nothing more, so the scope of the first stands and no
    // firmware version is found until the data is released and loaded again.
    ASSERT_TRUE(SmBiosInit(SmbiosScope::with_firmware_table));
    EXPECT_THAT(getSmbiosRecordsByType<SMBIOS_SYSTEMSLOT>(), SizeIs(2));
    EXPECT_EQ(getFwVersionfromBios(5, 0), std::nullopt);

    SmBiosDeinit();
    EXPECT_THAT(getSmbiosRecordsByType<SMBIOS_SYSTEMSLOT>(), IsEmpty());
    ASSERT_TRUE(SmBiosInit(SmbiosScope::with_firmware_table));
    // Both slots are device 0 on bus 5, as functions 1 and 0. The lookup takes no function, so the
    // first row for the device answers, although it belongs to function 1.
    EXPECT_EQ(getFwVersionfromBios(5, 0), "first");

    SmBiosDeinit();
    // A file of zeros has no entry point, and that fails the loading just as a missing device
    // does.
    install_image(Bytes(100));
    EXPECT_FALSE(SmBiosInit(SmbiosScope::records_only));
    host::remove(device_path);
    EXPECT_FALSE(SmBiosInit(SmbiosScope::records_only));
}

} // namespace
