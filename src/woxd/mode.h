// The switch for the reverse mode: the back end of the host's commands that show, disable and
// enable it. They answer on standard output and keep the mode in the management processor's NVRAM.
#pragma once

// Says so when the server is not supported.
bool passes_support_gate();

// A mode that cannot be read counts as disabled.
bool reverse_mode_enabled();
bool store_reverse_mode_enabled();

// Returns the stored mode, which is the command's exit status.
int show_reverse_mode();

void disable_reverse_mode();
