// The Fibre Channel MIB module: a row for each port of the host's adapters.
#pragma once

void init_qvrFibreArray();
void qvrFca_deinit();

// Loads the table, and so notifies of changed ports, when it has not been loaded for 120 s.
void check_FcaHostCntlr_status();
