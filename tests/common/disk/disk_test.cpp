#include "common/disk/ata.h"
#include "common/disk/scsi.h"
#include "common/util/fd.h"
#include "sim/common/packet.h"
#include "support/host.h"

#include <gmock/gmock.h>

namespace {

using std::nullopt;

const std::string ata_ssd = "/sim/disks/sata2";
const std::string scsi_ssd = "/sim/disks/bay4";

Bytes from_hex(std::string_view hex)
{
    return bytes::copy(bytes::of_text(sim::from_hex(hex)));
}

TEST(DiskWear, HasItsBands)
{
    const std::pair<std::uint32_t, int> bands[] = {{0, 2},  {94, 2}, {95, 4},  {97, 4},
                                                   {98, 5}, {99, 5}, {100, 6}, {255, 6}};
    for (const auto& [percent, status] : bands)
        EXPECT_EQ(static_cast<int>(assess_ssd(1, {int(percent), true}).wear_status), status)
            << percent;
    EXPECT_EQ(assess_ssd(1, {255, false}).wear_status, WearStatus::other);
}

TEST(DiskWear, ExtrapolatesTheRemainingLife)
{
    const struct {
        std::optional<std::uint32_t> hours, percent;
        std::uint32_t remaining;
    } cases[] = {
        {2000, 50, 2000},         {9000, 3, 291000},           {1000, 100, 0},
        {1000, 140, 0},           {0, 50, 4294967295},         {1000, 0, 4294967295},
        {nullopt, 5, 4294967295}, {1000, nullopt, 4294967295}, {4000000000, 1, 4294967295},
    };
    for (const auto& [hours, percent, remaining] : cases)
        EXPECT_EQ(get_remaining_hours(hours, percent), remaining) << hours.value_or(0);

    const SsdLife stuck = assess_ssd(65535, {50, true});
    EXPECT_EQ(stuck.power_on_hours, 4294967295);
    EXPECT_EQ(stuck.percent_used, 4294967295);
}

TEST(DiskReaders, ReadTemperatures)
{
    const Fd ata = Fd::open(ata_ssd, O_RDONLY);
    EXPECT_EQ(sata_parse_current(get_sata_temp(ata.get()).value()), 29);
    host::set(ata_ssd, "temperature", 0x80);
    host::set(ata_ssd, "max_temperature", 0x80);
    const Fd invalid = Fd::open(ata_ssd, O_RDONLY);
    EXPECT_EQ(sata_parse_current(get_sata_temp(invalid.get()).value()), 0);
    EXPECT_EQ(sata_parse_mcot(get_sata_temp(invalid.get()).value()), 0);
    EXPECT_EQ(sct_parse_current(get_sata_sct_stat(invalid.get()).value()), 0);

    EXPECT_EQ(sas_parse_current(get_sas_temp(Fd::open(scsi_ssd, O_RDONLY).get()).value()), 34);
    const Bytes other_parameters = from_hex("0d00000c 0002030200 21 0003030200 41");
    EXPECT_EQ(sas_parse_current(other_parameters), 0);
    EXPECT_EQ(sas_parse_mcot(other_parameters), 0);
    EXPECT_EQ(sas_parse_mcot(from_hex("0d000006 0000030200 21")), 0);
}

TEST(DiskReaders, TakeTheSerialNumberFromWhatWasSent)
{
    EXPECT_EQ(parse_unit_sn(from_hex("0080000a 2020 4142434445464748 5858")), "ABCDEFGH");
    for (const char* page : {"00800002 2020", "00830001 41", "0080ffff 41", "00800000", "00", ""})
        EXPECT_EQ(parse_unit_sn(from_hex(page)), nullopt) << page;
    EXPECT_EQ(get_unit_sn("/vmfs/devices/disks/none"), nullopt);
}

TEST(DiskReaders, GiveNoReadingForARejectedCommand)
{
    for (const char* how :
         {"", "720500000000", "700003", "70", "error", "host", "driver", "busy", "short"}) {
        SCOPED_TRACE(how);
        for (const std::string& disk : {ata_ssd, scsi_ssd}) {
            host::set(disk, "reject",
                      "identify sct statistics serial temperature exceptions scan wear");
            host::set(disk, "reject_as", how);
            EXPECT_EQ(get_unit_sn(disk), nullopt);
        }

        const Fd ata = Fd::open(ata_ssd, O_RDONLY);
        EXPECT_FALSE(get_sata_DiskRev(ata.get()) || get_sata_sct_stat(ata.get()) ||
                     get_sata_temp(ata.get()) || get_sata_pwron(ata.get()));
        EXPECT_THAT(get_sata_ssd_wear(ata.get()), testing::FieldsAre(255, false));

        const Fd scsi = Fd::open(scsi_ssd, O_RDONLY);
        EXPECT_FALSE(get_sas_temp(scsi.get()) || get_unit_temp(scsi.get()) ||
                     get_sas_pwron(scsi.get()));
        EXPECT_THAT(get_sas_ssd_wear(scsi.get()), testing::FieldsAre(-1, false));
    }
}

TEST(DiskReaders, AcceptSenseDataThatReportsNoError)
{
    for (const char* sense : {"70 00 00", "f0 00 01", "72 01 00 1d"}) {
        host::set(ata_ssd, "sense", sense);
        EXPECT_EQ(get_sata_DiskRev(Fd::open(ata_ssd, O_RDONLY).get()), "4.02.118") << sense;
    }
}

} // namespace
