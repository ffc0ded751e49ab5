// SG_IO on the disks of /sim/disks, in the layouts of the ATA and SCSI standards.
#include "sim/common/packet.h"
#include "sim/common/state.h"
#include "sim/preload/preload.h"

#include <scsi/sg.h>

#include <algorithm>

namespace sim {
namespace {

struct Answer {
    std::string name; // as the key "reject" has it
    std::string data;
};

std::string big_endian(std::size_t width, std::uint64_t value)
{
    std::string bytes = Packet().put_number(0, width, value).bytes;
    std::ranges::reverse(bytes);
    return bytes;
}

Packet sector()
{
    return {std::string(512, '\0')};
}

std::string identity(const State& disk)
{
    std::string revision = disk.text("firmware");
    revision.resize(8, ' ');
    Packet data = sector();
    for (std::size_t i = 0; i < revision.size(); ++i)
        data.put8(46 + (i ^ 1), revision[i]);
    return data.bytes;
}

// Each statistic is a quadword whose top bits say that it is supported and valid.
std::string statistics(const State& disk, unsigned number,
                       std::initializer_list<std::pair<std::size_t, const char*>> keys)
{
    Packet page = sector().put16(0, 1).put8(2, number);
    for (const auto& [offset, key] : keys)
        page.put32(offset, disk.number(key)).put8(offset + 7, 0xC0);
    return page.bytes;
}

std::optional<Answer> ata_answer(const State& disk, const std::string& cdb)
{
    if (cdb == "85080e0000000100000000000000ec00")
        return Answer{"identify", identity(disk)};
    if (cdb == "85080e00d5000100e0004f00c200b000")
        return Answer{"sct", sector().put16(0, 3).put8(200, disk.number("temperature")).bytes};
    if (cdb == "85090e00000001000400010000002f00")
        return Answer{"statistics", statistics(disk, 1, {{16, "hours"}})};
    if (cdb == "85090e00000001000400050000002f00")
        return Answer{"temperature",
                      statistics(disk, 5, {{8, "temperature"}, {88, "max_temperature"}})};
    if (cdb == "85090e00000001000400070000002f00" && disk.has("wear"))
        return Answer{"wear", statistics(disk, 7, {{8, "wear"}})};
    return std::nullopt;
}

std::string log_page(unsigned code, const std::string& parameters)
{
    return big_endian(2, code << 8) + big_endian(2, parameters.size()) + parameters;
}

std::string parameter(unsigned code, const std::string& value)
{
    constexpr unsigned binary_list = 0x03;
    return big_endian(2, code) + big_endian(1, binary_list) + big_endian(1, value.size()) + value;
}

std::optional<Answer> scsi_answer(const State& disk, const std::string& cdb)
{
    const auto value = [&](std::size_t width, const char* key) {
        return big_endian(width, disk.number(key));
    };
    if (cdb == "4d004d00000000001000")
        return Answer{"temperature", log_page(0x0D, parameter(0, value(2, "temperature")) +
                                                        parameter(1, value(2, "max_temperature")))};
    if (cdb == "4d006f00000000006200")
        return Answer{"exceptions", log_page(0x2F, parameter(0, value(3, "recent_temperature")))};
    if (cdb == "4d005500000000002000") {
        const std::string minutes = big_endian(4, disk.number("hours") * 60 + 59);
        return Answer{"scan", log_page(0x15, parameter(0, minutes + std::string(8, '\0')))};
    }
    if (cdb == "4d005100000000001000" && disk.has("wear"))
        return Answer{"wear", log_page(0x11, parameter(1, value(4, "wear")))};
    return std::nullopt;
}

std::optional<Answer> answer(const State& disk, const std::string& cdb)
{
    if (cdb == "12018000fc00") {
        const std::string padded = "  " + disk.text("serial") + "  ";
        return Answer{"serial", big_endian(2, 0x80) + big_endian(2, padded.size()) + padded};
    }
    return disk.text("protocol") == "ata" ? ata_answer(disk, cdb) : scsi_answer(disk, cdb);
}

void transfer(sg_io_hdr& request, const std::string& data)
{
    request.resid -= data.copy(static_cast<char*>(request.dxferp), request.dxfer_len);
}

void check_condition(sg_io_hdr& request, const std::string& sense)
{
    constexpr int driver_sense = 0x08;
    request.status = 0x02;
    request.driver_status = driver_sense;
    request.sb_len_wr = sense.copy(reinterpret_cast<char*>(request.sbp), request.mx_sb_len);
}

// `how` is the key "reject_as": "error", "host", "driver", "busy", "short", or sense data in
// hexadecimal, by default ILLEGAL REQUEST. Like many drivers it claims a whole transfer regardless.
int reject(sg_io_hdr& request, const std::string& how, const std::string& data)
{
    constexpr int no_connect = 0x01;
    constexpr int timed_out = 0x06;
    constexpr int busy = 0x08;

    if (how == "error")
        return fail_with(EIO);
    if (how == "short") {
        transfer(request, data.substr(0, 3));
        return 0;
    }

    request.resid = 0;
    if (how == "host")
        request.host_status = no_connect;
    else if (how == "driver")
        request.driver_status = timed_out;
    else if (how == "busy")
        request.status = busy;
    else
        check_condition(request, from_hex(how.empty() ? "70 00 05 00 00 00 00 00" : how));
    return 0;
}

std::optional<int> disk_ioctl(int fd, unsigned long code, void* argument)
{
    if (code != SG_IO || !path_of(fd).starts_with("/sim/disks/"))
        return std::nullopt;
    auto& request = *static_cast<sg_io_hdr*>(argument);
    if (request.interface_id != 'S' || request.dxfer_direction != SG_DXFER_FROM_DEV)
        return fail_with(EINVAL);
    request.resid = request.dxfer_len;

    State disk(path_of(fd));
    if (!disk.number("present", 1))
        return reject(request, "host", "");
    const auto reply =
        answer(disk, to_hex({reinterpret_cast<const char*>(request.cmdp), request.cmd_len}));
    if (!reply)
        return reject(request, "", "");
    // "rejections N" turns down only the next N of those commands.
    if (std::ranges::count(split(disk.text("reject")), reply->name) > 0 &&
        (!disk.has("rejections") || disk.count_down("rejections")))
        return reject(request, disk.text("reject_as"), reply->data);

    transfer(request, reply->data);
    // Sense data may come with a command that has worked.
    if (disk.has("sense"))
        check_condition(request, from_hex(disk.text("sense")));
    return 0;
}

const IoctlHandler handler(disk_ioctl);

} // namespace
} // namespace sim
