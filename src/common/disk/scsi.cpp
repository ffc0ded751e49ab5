/*
 * Reads the serial number, temperature, running time and wear of a SCSI disk with INQUIRY and LOG
 * SENSE. Log pages go through log_sense, where a LogPage entry sets both the length to ask for and
 * the least that counts as an answer, so that the readers can index the bytes they need directly.
 * The parse functions work on bytes already fetched.
 */
#include "common/disk/scsi.h"

#include "common/disk/request.h"
#include "common/util/fd.h"

namespace {

// Of log pages and of vital product data alike.
constexpr std::size_t header_size = 4;

constexpr std::uint8_t unit_serial_number_page = 0x80;

struct LogPage {
    std::uint8_t code;
    std::uint8_t transfer;
    // A shorter answer lacks what we read.
    std::size_t needed;
};

// Only the header has to be there, because get_sas_temp goes by the length in it and each
// parameter is checked by its own code later.
constexpr LogPage temperature{.code = 0x0D, .transfer = 16, .needed = header_size};
constexpr LogPage solid_state_media{.code = 0x11, .transfer = 16, .needed = 12};
constexpr LogPage background_scan{.code = 0x15, .transfer = 32, .needed = 12};
constexpr LogPage informational_exceptions{.code = 0x2F, .transfer = 98, .needed = 11};

std::optional<Bytes> log_sense(int fd, const LogPage& page)
{
    constexpr std::uint8_t log_sense_10 = 0x4D;
    constexpr std::uint8_t cumulative_values = 0x40;

    Bytes cdb(10);
    cdb[0] = log_sense_10;
    // The top two bits select the kind of values and the low six hold the page code, so page 0Dh
    // is sent as 4Dh.
    cdb[2] = cumulative_values | page.code;
    // The allocation length is big-endian in bytes 7 and 8. Every transfer in the table fits in
    // byte 8 alone.
    cdb[8] = page.transfer;

    auto answer = read_from_disk(fd, std::move(cdb), page.transfer);
    if (answer && answer->size() < page.needed)
        return std::nullopt;
    return answer;
}

// The temperature page has parameters of six bytes: a code, a control word, and the degrees last.
int temperature_parameter(ByteView page, std::uint16_t code)
{
    constexpr std::size_t size = 6;
    // Code 1 starts at 4 + 1 * 6 = 10, which puts its degrees at byte 15, the last of the 16 asked
    // for.
    const ByteView parameter = bytes::slice(page, header_size + code * size, size);
    if (bytes::read_big_endian<std::uint16_t>(parameter) != code)
        return 0;
    return bytes::read<std::uint8_t>(parameter, size - 1);
}

} // namespace

std::optional<std::string> get_unit_sn(const std::string& device)
{
    constexpr std::uint8_t inquiry = 0x12;
    constexpr std::uint8_t vital_product_data = 0x01;
    constexpr std::uint8_t transfer = 252;

    const Fd disk = Fd::open(device, O_RDWR | O_NONBLOCK);
    if (!disk)
        return std::nullopt;
    const auto page = read_from_disk(
        disk.get(), {inquiry, vital_product_data, unit_serial_number_page, 0, transfer, 0},
        transfer);
    return page ? parse_unit_sn(*page) : std::nullopt;
}

std::optional<std::string> parse_unit_sn(ByteView page)
{
    const std::size_t length = bytes::read_big_endian<std::uint16_t>(page, 2);
    // The size is tested first, which guarantees at least four bytes before page[1] is read.
    if (page.size() < header_size + length || page[1] != unit_serial_number_page)
        return std::nullopt;

    std::string serial = bytes::text(page.subspan(header_size, length));
    // If there are only blanks, the search gives npos and erase empties the string, which then
    // counts as no serial number.
    serial.erase(0, serial.find_first_not_of(' '));
    if (serial.empty())
        return std::nullopt;
    return serial;
}

std::optional<int> get_unit_temp(int fd)
{
    const auto page = log_sense(fd, informational_exceptions);
    if (!page || page->at(0) != informational_exceptions.code || page->at(6) == 0xFF)
        return std::nullopt;
    // The first parameter starts at byte 4 with four bytes of its own header. Two bytes of sense
    // code follow at 8 and 9, then the temperature.
    return page->at(10);
}

std::optional<Bytes> get_sas_temp(int fd)
{
    auto page = log_sense(fd, temperature);
    // With two parameters the length in byte 3 is 12, so 16 bytes remain.
    if (page)
        page->resize(header_size + page->at(3));
    return page;
}

int sas_parse_current(ByteView page)
{
    return temperature_parameter(page, 0);
}

int sas_parse_mcot(ByteView page)
{
    return temperature_parameter(page, 1);
}

std::optional<std::uint32_t> get_sas_pwron(int fd)
{
    const auto page = log_sense(fd, background_scan);
    if (!page || page->at(0) != background_scan.code)
        return std::nullopt;
    const auto minutes = bytes::read_big_endian<std::uint32_t>(*page, 8);
    // The division rounds down: 90 minutes give 1 hour.
    return minutes / 60;
}

Endurance get_sas_ssd_wear(int fd)
{
    constexpr std::uint8_t length_of_one_parameter = 8;

    const auto page = log_sense(fd, solid_state_media);
    // A disk that does not answer is served as -1, and one whose page has another layout as 255.
    // Both are not known, so no wear status is derived from either.
    if (!page)
        return {.percent_used = -1};
    // A length of 8 is one parameter, four bytes of header and four of value, which puts the
    // percentage in the last byte, 4 + 8 - 1 = 11.
    if (page->at(0) != solid_state_media.code || page->at(3) != length_of_one_parameter)
        return {};
    return {.percent_used = page->at(11), .known = true};
}
