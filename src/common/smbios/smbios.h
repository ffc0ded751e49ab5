// The host's SMBIOS table, read once in each process, and the firmware versions that it lists.
#pragma once

#include "common/smbios/firmware.h"
#include "common/smbios/records.h"

#include <optional>
#include <string>
#include <vector>

enum class SmbiosScope { records_only, with_firmware_table };

// While the table is loaded a further call changes nothing, whatever its scope.
bool SmBiosInit(SmbiosScope scope);
void SmBiosDeinit();

// Empty while nothing is loaded.
ByteView smbios_table();

template <class Record>
std::vector<Record> getSmbiosRecordsByType()
{
    return decode_records<Record>(smbios_table());
}

const std::vector<YVK_FW_TBL>& getYvkFwTable();

// All functions of a device share one firmware package.
std::optional<std::string> getFwVersionfromBios(int bus, int device);
