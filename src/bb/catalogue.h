// The descriptors from which the health log's readers learn what our records mean.
#pragma once

#include "bb/records.h"

#include <vector>

struct [[gnu::packed]] BLACKBOX_DESCRIPTOR {
    // The descriptor bit, 0x80, with the scope in bits 2 and 3.
    enum class Scope : std::uint8_t { code = 0x84, field = 0x8C };

    Scope Flags;
    std::uint8_t Class;
    BB_YVK_Codes Code;
    std::uint8_t Field;
    std::uint8_t DataTypeAndSeverity; // the high and the low four bits
    std::uint8_t DataFormat;
    std::uint8_t Visibility;
    std::uint8_t reserved;
    char Description[88];
};
static_assert(sizeof(BLACKBOX_DESCRIPTOR) == 96);

// In the order of the upload: each code is followed by its fields.
std::vector<BLACKBOX_DESCRIPTOR> catalogue_descriptors(int record_class);
