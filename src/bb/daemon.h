// The health-log process: it records the host in the management processor's health log, over a
// channel of its own, for as long as it runs.
#pragma once

// Forks the process and returns at once.
void bb_main_daemon();
