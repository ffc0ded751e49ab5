// Readings from an ATA disk, asked through ATA PASS-THROUGH(16) on its open device.
#pragma once

#include "common/disk/ssd.h"
#include "common/util/bytes.h"

#include <optional>
#include <string>

// A whole page of the Device Statistics log.
std::optional<Bytes> get_sata_log(int fd, std::uint8_t page);
std::optional<Bytes> get_sata_statlog(int fd);
std::optional<Bytes> get_sata_temp(int fd);
std::optional<Bytes> get_sata_ssdlog(int fd);

// The current and the maximum operating temperature in get_sata_temp's page; 0 when not valid.
int sata_parse_current(ByteView page);
int sata_parse_mcot(ByteView page);

std::optional<std::uint32_t> get_sata_pwron(int fd);
Endurance get_sata_ssd_wear(int fd);

// The firmware revision, with the blanks that pad it to 8 characters.
std::optional<std::string> get_sata_DiskRev(int fd);

// The SCT status log, and the current temperature in it; 0 when not valid.
std::optional<Bytes> get_sata_sct_stat(int fd);
int sct_parse_current(ByteView log);
