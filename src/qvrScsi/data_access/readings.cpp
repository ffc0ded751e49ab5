#include "qvrScsi/data_access/readings.h"

#include "common/disk/ata.h"
#include "common/disk/scsi.h"
#include "common/util/fd.h"

namespace {

DriveReadings read_sata(int fd, const PHYDRV& drive)
{
    const int threshold = sata_parse_mcot(get_sata_temp(fd).value_or(Bytes()));
    SsdLife life;
    if (drive.mediaType == MediaType::solid_state)
        life = assess_ssd(get_sata_pwron(fd), get_sata_ssd_wear(fd));
    return {life, drive.currTemperature, threshold};
}

DriveReadings read_sas(int fd, const PHYDRV& drive)
{
    int temperature = drive.currTemperature;
    int threshold = 0;
    if (const auto page = get_sas_temp(fd))
        threshold = sas_parse_mcot(*page);
    else
        temperature = get_unit_temp(fd).value_or(temperature);

    SsdLife life;
    if (drive.mediaType == MediaType::solid_state)
        life = assess_ssd(get_sas_pwron(fd), get_sas_ssd_wear(fd));
    return {life, temperature, threshold};
}

} // namespace

DriveReadings read_drive(const PHYDRV& drive)
{
    const Fd device = Fd::open(drive.OsName, O_RDWR | O_NONBLOCK);
    if (!device)
        return {SsdLife(), drive.currTemperature, 0};
    return drive.driveType == drive_type_sata ? read_sata(device.get(), drive)
                                              : read_sas(device.get(), drive);
}
