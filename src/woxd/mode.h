// The switch for the reverse mode: the back end of the host's commands that show, disable and
// enable it. They answer on standard output and keep the mode in the management processor's NVRAM.
#pragma once

// Says so when the server is not supported.
bool passes_support_gate();

// A mode that cannot be read counts as disabled.
bool reverse_mode_enabled();
bool store_reverse_mode_enabled();

// Whether a process of the reverse instance lives, whatever its running marker says: the marker is
// away while the instance waits for yvkd to come back, and stays behind an instance that was
// killed.
bool reverse_instance_running();

// Returns the stored mode, which is the command's exit status.
int show_reverse_mode();

// Returns the command's exit status: a failure when the instance could not be stopped.
int disable_reverse_mode();
