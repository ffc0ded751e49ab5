// What a drive tells through its device node, where the host gives it one.
#pragma once

#include "qvrScsi/data_access/drive.h"

struct DriveReadings : SsdLife {
    int temperature = 0;
    int threshold = 0;
};

// Without a device that opens there is only the controller's word on the temperature.
DriveReadings read_drive(const PHYDRV& drive);
