/*
 * Builds ATA PASS-THROUGH(16) command blocks for commands that return a single 512-byte sector,
 * and picks readings out of those sectors at fixed offsets. Each request goes through read_sector,
 * which yields nothing when the transfer fails or comes back short. The parse functions only look
 * into a page fetched earlier, so one transfer can serve several readings.
 */
#include "common/disk/ata.h"

#include "common/disk/request.h"
#include "common/util/clock.h"

namespace {

constexpr std::size_t sector_size = 512;

// A command that has the disk send one sector.
struct AtaCommand {
    std::uint8_t command = 0;
    bool extended = false; // 48-bit
    std::uint8_t features = 0;
    std::uint8_t lba_low = 0;
    std::uint8_t lba_mid = 0;
    std::uint8_t lba_high = 0;
    std::chrono::seconds timeout = 60s;
};

constexpr std::uint8_t read_log_ext = 0x2F;
constexpr std::uint8_t device_statistics_log = 0x04;
constexpr std::uint8_t general_page = 1;
constexpr std::uint8_t temperature_page = 5;
constexpr std::uint8_t solid_state_page = 7;

constexpr AtaCommand identify_device{.command = 0xEC};
// SMART commands carry 4Fh and C2h in the middle and high LBA bytes as a signature, and a disk
// aborts the command without it. The log address goes in the low byte.
constexpr AtaCommand smart_read_sct_status{.command = 0xB0,
                                           .features = 0xD5,
                                           .lba_low = 0xE0,
                                           .lba_mid = 0x4F,
                                           .lba_high = 0xC2,
                                           .timeout = 20s};

std::optional<Bytes> read_sector(int fd, const AtaCommand& ata)
{
    constexpr std::uint8_t pass_through_16 = 0x85;
    constexpr std::uint8_t pio_data_in = 0x08;
    // 08h sets the direction from the device, 04h counts in blocks, and 02h takes the length from
    // the sector count field, which is cdb[6].
    constexpr std::uint8_t count_sectors_from_device = 0x0E;

    Bytes cdb(16);
    cdb[0] = pass_through_16;
    // The extend flag is bit 0, just below the protocol, so an extended command sends 09h here and
    // the others 08h.
    cdb[1] = pio_data_in | ata.extended;
    cdb[2] = count_sectors_from_device;
    cdb[4] = ata.features;
    cdb[6] = 1;
    cdb[8] = ata.lba_low;
    cdb[10] = ata.lba_mid;
    cdb[12] = ata.lba_high;
    cdb[14] = ata.command;

    auto sector = read_from_disk(fd, std::move(cdb), sector_size, ata.timeout);
    // With short sectors refused here, callers can read at any offset below 512 without checking
    // the size.
    if (sector && sector->size() < sector_size)
        return std::nullopt;
    return sector;
}

int temperature_at(ByteView log, std::size_t offset)
{
    // 80h is -128 as a signed byte. Callers get 0 for it, the same number as for a disk at 0
    // degrees.
    constexpr int not_valid = 0x80;
    const int degrees = bytes::read<std::uint8_t>(log, offset);
    return degrees == not_valid ? 0 : degrees;
}

} // namespace

std::optional<Bytes> get_sata_log(int fd, std::uint8_t page)
{
    // READ LOG EXT takes the log address in the low LBA byte and the page number in the middle
    // one.
    return read_sector(fd, {.command = read_log_ext,
                            .extended = true,
                            .lba_low = device_statistics_log,
                            .lba_mid = page});
}

std::optional<Bytes> get_sata_statlog(int fd)
{
    return get_sata_log(fd, general_page);
}

std::optional<Bytes> get_sata_temp(int fd)
{
    return get_sata_log(fd, temperature_page);
}

std::optional<Bytes> get_sata_ssdlog(int fd)
{
    return get_sata_log(fd, solid_state_page);
}

int sata_parse_current(ByteView page)
{
    return temperature_at(page, 8);
}

int sata_parse_mcot(ByteView page)
{
    // An 8-byte header comes first and each statistic takes 8 bytes, so entry n is at 8 + 8n: the
    // current temperature is entry 0, and 88 is entry 10.
    return temperature_at(page, 88);
}

std::optional<std::uint32_t> get_sata_pwron(int fd)
{
    const auto page = get_sata_statlog(fd);
    if (!page)
        return std::nullopt;
    return bytes::read<std::uint32_t>(*page, 16);
}

Endurance get_sata_ssd_wear(int fd)
{
    const auto page = get_sata_ssdlog(fd);
    // The default Endurance is marked as not known, so a failed read is not taken for a worn disk.
    if (!page)
        return {};
    return {.percent_used = bytes::read<std::uint8_t>(*page, 8), .known = true};
}

std::optional<std::string> get_sata_DiskRev(int fd)
{
    const auto identity = read_sector(fd, identify_device);
    if (!identity)
        return std::nullopt;

    // Words 23 to 26. An ATA text has its first character in the high byte of each word.
    Bytes revision = bytes::copy(bytes::slice(*identity, 46, 8));
    // A revision AB12 arrives as BA21, and swapping each pair restores it.
    for (std::size_t word = 0; word < revision.size(); word += 2)
        std::swap(revision[word], revision[word + 1]);
    return bytes::text(revision);
}

std::optional<Bytes> get_sata_sct_stat(int fd)
{
    return read_sector(fd, smart_read_sct_status);
}

int sct_parse_current(ByteView log)
{
    return temperature_at(log, 200);
}
