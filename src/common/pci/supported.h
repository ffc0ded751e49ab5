// The hardware gate: the programs run only on the maker's servers, with the right generation of
// management processor.
#pragma once

#include "common/smbios/records.h"

#include <string_view>

inline constexpr int previous_Mox_generation = 4;
inline constexpr int current_Mox_generation = 5;

// Both want SMBIOS loaded.
bool system_is_supported(int MoxGen);
bool family_is_supported();

// The whole check, for a program that has no other use for SMBIOS: it is loaded and released.
bool check_server_support();

// The two rules behind the check.
bool lists_management_processor(std::string_view listing, int MoxGen);
bool family_is_supported(const SMBIOS_SYSTEM_INFORMATION& system);
