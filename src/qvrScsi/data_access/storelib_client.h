// The commands that we send to the storage-controller library. A controller is named by its place
// in the list that initStorLib gives. A command that fails gives nothing.
#pragma once

#include "common/util/bytes.h"
#include "platform/storelib.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr std::uint32_t storelib_not_loaded = 0x8002;

// Names the process "yvkd-sas" and loads the library. Returns storelib_not_loaded, or the status
// of the library's initialisation.
std::uint32_t initStorLib();
void deinitStoreLib();

int storelib_controller_count();

std::optional<MR_CTRL_INFO> GetCtrlInfoFunc(int ctrl);
std::optional<MR_DRV_DRIVER_VERSION> GetDriverVersion(int ctrl);
std::optional<MR_DRV_PCI_INFORMATION> GetPCIInfo(int ctrl);

std::optional<std::vector<MR_PD_ADDRESS>> GetPDListFunc(int ctrl);
std::optional<MR_PD_INFO> GetPDInfo(int ctrl, std::uint16_t deviceId);
// The number of logical drives that use the drive; 0 also when the command fails.
std::uint32_t GetLDOfPD(int ctrl, std::uint16_t deviceId);

// The first `size` bytes of the MR_ENCL_LIST_EXT; none when the command fails.
Bytes GetEnclListExt(int ctrl, std::uint32_t size);
// The connectors' names, by their index.
std::vector<std::string> GetSASConnectorFunc(int ctrl);

std::string FormatSASAddr(std::uint64_t sasAddr);
