// Writing one record. Whatever the health log must be given first is sent on the way: the request
// for a class, the two feeders, the catalogue. What fails is tried again with the next record.
#pragma once

#include "bb/records.h"
#include "common/util/bytes.h"

#include <optional>
#include <string>
#include <vector>

bool LogRecord(BB_YVK_Codes code, ByteView payload = {},
               const std::vector<std::string>& strings = {});

// Nothing while the main feeder is not registered.
std::optional<int> main_feeder_handle();

// Sizes the processor-usage feeder at its next registration; 0 is for a count that is not known.
void set_processor_count(int count);

// After a reset the management processor knows neither the class nor the feeders.
void forget_registration();
// Has the next record upload the catalogue again.
void setMoxReset();

// Unregisters the feeders.
void _BB_SHUTDOWN();
