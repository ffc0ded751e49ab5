// The software bundles that are installed on the host. Each process has a table of its own.
#pragma once

#include "common/software/bundle.h"

#include <optional>
#include <string_view>
#include <vector>

void init_sw_installed_table();
void deinit_sw_installed_table();

// Scans the bundle databases anew. The result stands until the next scan.
const std::vector<sw_table>& get_software_installed_table();
void free_software_installed_table();

// The first bundle of exactly this name, as of the last scan.
std::optional<sw_table> get_sw_entry(std::string_view name);
