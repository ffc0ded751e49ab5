// For diagnosis: decoded records and the firmware table as labelled lines on standard output.
#pragma once

#include "common/smbios/firmware.h"
#include "common/smbios/records.h"

void print(const SMBIOS_BIOS_INFORMATION& bios);
void print(const SMBIOS_SYSTEM_INFORMATION& system);
void print(const SMBIOS_SYSTEMSLOT& slot);
void print(const SMBIOS_ONBOARD_DEVICES_EX_INFORMATION& device);
void print(const JVSMBIOS_SERV_SYS_ID& id);
void print(const JVSMBIOS_DEVICE_COR& device);
void print(const JVSMBIOS_QVR_RACK_INFO& rack);
void print(const SMBIOS_NIC_PORT_MAP_INFO& map);
void print(const JVSMBIOS_FW_INV& firmware);
void print(const std::vector<YVK_FW_TBL>& table);
