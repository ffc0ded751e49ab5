// On ESXi 6.0 without an update the storage core's device and path listings are not to be run. The
// listings of an earlier start are kept there and used in their place.
#pragma once

#include <string_view>

// Asks the host for its version; ESXi60U0WA() gives the answer from then on.
void get_esxi60_update_version();
bool ESXi60U0WA();

// Removes what an earlier run left under /tmp: "all" of it, or the one file of that name. "all"
// also removes the drafts that a process left in /opt/yvk when it was killed.
void yvk_clear_data(std::string_view what);
// The data files, at shutdown.
void yvk_clear_data_files();
