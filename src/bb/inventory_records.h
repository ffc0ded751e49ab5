// The records of what runs on the host: one for each driver, service and software bundle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The strings of each record, from a listing of the collector's.
using InventoryRecords = std::vector<std::vector<std::string>>;
InventoryRecords parse_driver_listing(std::string_view listing);
InventoryRecords parse_service_listing(std::string_view listing);

// True when at least one record was logged. The first two consume their listing; a missing one is
// no failure, since asking again would not bring it back.
bool BB_LOG_DRIVER();
bool BB_LOG_SERVICE();
bool BB_LOG_SOFTWARE();
