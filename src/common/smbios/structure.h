// The raw structures of an SMBIOS image: a formatted area, followed by the strings it refers to.
#pragma once

#include "common/util/bytes.h"

#include <optional>
#include <string>
#include <vector>

struct SMBIOS_HEADER {
    std::uint8_t byType = 0;
    std::uint8_t byLength = 0; // of the formatted area, this header included
    std::uint16_t wHandle = 0;
};
static_assert(sizeof(SMBIOS_HEADER) == 4);

// A view into the table. A field that does not lie wholly in the formatted area is 0 or empty.
struct SmbiosStructure {
    ByteView formatted;
    ByteView strings;

    SMBIOS_HEADER header() const { return field<SMBIOS_HEADER>(0); }
    std::size_t length() const { return formatted.size(); }

    template <class T>
    T field(std::size_t offset) const
    {
        return offset + sizeof(T) <= length() ? bytes::read<T>(formatted, offset) : T{};
    }
    std::uint8_t byte(std::size_t offset) const { return field<std::uint8_t>(offset); }
    std::uint16_t word(std::size_t offset) const { return field<std::uint16_t>(offset); }

    // The string whose number stands at `offset`, with "." for each unprintable character;
    // "Undefined" when the structure has no such string.
    std::string string(std::size_t offset, std::size_t max_length) const;
};

// The structure table of the hypervisor's image, in which it follows the entry point directly.
std::optional<ByteView> find_structure_table(ByteView image);

// The structures in table order, up to the first whose formatted area is damaged or cut off.
std::vector<SmbiosStructure> split_structures(ByteView table);
