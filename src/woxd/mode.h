// The switch for the reverse mode: the back end of the host's commands that show, disable and
// enable it. They answer on standard output and keep the mode in the management processor's NVRAM.
#pragma once

// Both reverse processes end when they see this file.
inline constexpr const char* stop_wox_rev = "/opt/yvk/stop_wox_rev.text";

// Returns the stored mode, which is the command's exit status.
int show_reverse_mode();

void disable_reverse_mode();
