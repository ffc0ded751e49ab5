// The host module: the operating system's identity, its file systems, memory and software, the
// status arrays of all modules, and the periodic test notification.
#pragma once

// Takes the identity from the start-up pass, before the forks.
void init_distro();

void init_qvrHost();
