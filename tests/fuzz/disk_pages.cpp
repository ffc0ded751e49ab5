// What disks and their controllers answer: SCSI and ATA log pages through the pass-through, NVMe
// identify data and health pages, and the SAS controller's list of enclosures.
//
// The pass-through is this program's own: it answers every SG_IO request with the input, after a
// status, a residual count and sense data taken from its end.
#include "common/disk/ata.h"
#include "common/disk/scsi.h"
#include "fuzz/input.h"
#include "qvrScsi/data_access/enclosure.h"
#include "qvrSe/data_access/nvme_disks.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <scsi/sg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>

namespace {

struct Answer {
    std::uint8_t status = 0;
    std::uint8_t host_status = 0;
    std::uint8_t driver_status = 0;
    int resid = 0;
    Bytes sense;
    Bytes data;
};

Answer answer;

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request != SG_IO)
        return static_cast<int>(::syscall(SYS_ioctl, fd, request, argument));

    auto& io = *static_cast<sg_io_hdr*>(argument);
    const std::size_t length = std::min<std::size_t>(answer.data.size(), io.dxfer_len);
    std::copy_n(answer.data.begin(), length, static_cast<std::uint8_t*>(io.dxferp));
    const std::size_t sense = std::min<std::size_t>(answer.sense.size(), io.mx_sb_len);
    std::copy_n(answer.sense.begin(), sense, io.sbp);
    io.sb_len_wr = static_cast<unsigned char>(sense);
    io.status = answer.status;
    io.host_status = answer.host_status;
    io.driver_status = answer.driver_status;
    io.resid = answer.resid;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView page = fuzz::bytes(data, size);
    parse_unit_sn(page);
    sas_parse_current(page);
    sas_parse_mcot(page);
    sata_parse_current(page);
    sata_parse_mcot(page);
    sct_parse_current(page);
    parse_nvme_controller(page);
    parse_nvme_size(page);
    parse_nvme_health(page);
    for (const STORBOX& box : parse_enclosure_list(page))
        box.drive_ids();

    FuzzedDataProvider input(data, size);
    answer.status = input.ConsumeBool() ? 0 : 2; // good, or check condition
    answer.host_status = input.ConsumeIntegralInRange(0, 8) == 0;
    answer.driver_status = input.ConsumeIntegral<std::uint8_t>() & 0x0F;
    answer.resid = input.ConsumeIntegralInRange(-8, 1024);
    answer.sense = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 40));
    answer.data = input.ConsumeRemainingBytes<std::uint8_t>();

    constexpr int disk = -1;
    get_unit_temp(disk);
    if (const auto temperature_page = get_sas_temp(disk))
        sas_parse_mcot(*temperature_page);
    get_sas_pwron(disk);
    get_sas_ssd_wear(disk);
    get_sata_pwron(disk);
    get_sata_ssd_wear(disk);
    get_sata_DiskRev(disk);
    if (const auto log = get_sata_sct_stat(disk))
        sct_parse_current(*log);
    return 0;
}
