// The records of what runs on the host: one for each driver, service and software bundle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The strings of each record, from a listing of the collector's.
using InventoryRecords = std::vector<std::vector<std::string>>;
InventoryRecords parse_driver_listing(std::string_view listing);
InventoryRecords parse_service_listing(std::string_view listing);

// True once every record of the kind is in the log. The first two consume their listing; a missing
// one is no failure, since asking again would not bring it back, but one without records is no
// reading, and the next call reads it anew. Records that the log refused are kept, and the next
// call sends them again in place of reading anew.
bool BB_LOG_DRIVER();
bool BB_LOG_SERVICE();
bool BB_LOG_SOFTWARE();

// Drops the records that are kept, when all of them are to be read and logged anew.
void forget_unlogged_inventory();
