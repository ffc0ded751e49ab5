// Readings from a SCSI disk, asked through INQUIRY and LOG SENSE.
#pragma once

#include "common/disk/ssd.h"
#include "common/util/bytes.h"

#include <optional>
#include <string>

// The serial number of the device at that path, without leading blanks.
std::optional<std::string> get_unit_sn(const std::string& device);
std::optional<std::string> parse_unit_sn(ByteView page);

// The most recent temperature, from the Informational Exceptions page.
std::optional<int> get_unit_temp(int fd);

// The Temperature page, and its current and reference temperature; 0 when it has none.
std::optional<Bytes> get_sas_temp(int fd);
int sas_parse_current(ByteView page);
int sas_parse_mcot(ByteView page);

std::optional<std::uint32_t> get_sas_pwron(int fd);
Endurance get_sas_ssd_wear(int fd);
