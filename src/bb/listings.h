// The collector's half of the driver and service records: it writes the listings that the
// health-log process reads. They cost several commands a line, so a stop request abandons them.
#pragma once

// A count, then "name | file | time stamp | version | vendor | PCI locations" for each module.
void BB_GET_DRIVER_DATA();

// A count, then "name command time-stamp" for each process.
void BB_GET_SERVICE_DATA();
