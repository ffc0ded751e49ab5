#include "common/disk/request.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <array>

namespace {

constexpr int status_good = 0x00;
constexpr int status_check_condition = 0x02;
// The low bits of the driver's status name an error; the others say that sense data came along, and
// what to do next.
constexpr int driver_error_bits = 0x07;

// NO SENSE or RECOVERED ERROR: how an ATA disk reports its registers after a command that worked.
bool is_harmless(ByteView sense)
{
    constexpr int recovered_error = 1;
    const auto has_harmless_key = [sense](std::size_t offset) {
        return offset < sense.size() && (sense[offset] & 0x0F) <= recovered_error;
    };

    switch (bytes::read<std::uint8_t>(sense) & 0x7F) {
    case 0x70: // fixed format
    case 0x71:
        return has_harmless_key(2);
    case 0x72: // descriptor format
    case 0x73:
        return has_harmless_key(1);
    default:
        return false;
    }
}

bool was_carried_out(const sg_io_hdr& request, ByteView sense)
{
    if (request.host_status != 0 || (request.driver_status & driver_error_bits) != 0)
        return false;
    return request.status == status_good ||
           (request.status == status_check_condition && is_harmless(sense));
}

} // namespace

std::optional<Bytes> read_from_disk(int fd, Bytes cdb, std::size_t length,
                                    std::chrono::seconds timeout)
{
    Bytes data(length);
    std::array<std::uint8_t, 32> sense{};

    sg_io_hdr request{};
    request.interface_id = 'S';
    request.cmdp = cdb.data();
    request.cmd_len = cdb.size();
    request.dxfer_direction = SG_DXFER_FROM_DEV;
    request.dxferp = data.data();
    request.dxfer_len = data.size();
    request.sbp = sense.data();
    request.mx_sb_len = sense.size();
    request.timeout = std::chrono::milliseconds(timeout).count();

    if (::ioctl(fd, SG_IO, &request) < 0 ||
        !was_carried_out(request, bytes::slice(sense, 0, request.sb_len_wr)))
        return std::nullopt;
    data.resize(length - std::clamp<long>(request.resid, 0, std::ssize(data)));
    return data;
}
