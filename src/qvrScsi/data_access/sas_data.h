// The model that both SAS tables are filled from: all controllers, with the host's names for them.
#pragma once

#include "qvrScsi/data_access/controller.h"

// Without a SAS function in the server, or without the library, there are no controllers for good.
void initialize_SasList();
void uninitialize_Sas();

// The controllers, refreshed first when that was last done two minutes ago or has been forced.
std::span<SASHBA> getSasData();
void forceRefreshSas();
