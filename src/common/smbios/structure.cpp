#include "common/smbios/structure.h"

#include "common/util/text.h"

#include <array>
#include <cstddef>

namespace {

struct [[gnu::packed]] SMBIOSEntryPoint {
    char sAnchorString[4];
    std::uint8_t byChecksum;
    std::uint8_t byEPSLength;
    std::uint8_t byMajorVer;
    std::uint8_t byMinorVer;
    std::uint16_t wMaxStructSize;
    std::uint8_t byRevision;
    std::uint8_t byReserved[5];
    char sIntermediateAS[5];
    std::uint8_t byIntermediateCS;
    std::uint16_t wSTLength;
    std::uint32_t dwSTAddr;
    std::uint16_t wNumStructures;
    std::uint8_t byBCDRevision;
};
static_assert(sizeof(SMBIOSEntryPoint) == 31 && offsetof(SMBIOSEntryPoint, wSTLength) == 22);

constexpr std::string_view anchor = "_SM_";
constexpr std::array<std::uint8_t, 2> end_of_strings{};

std::string nth_string(ByteView strings, unsigned number)
{
    std::string found;
    for (; number > 0; --number) {
        found = bytes::text(strings);
        if (found.empty())
            break;
        strings = bytes::slice(strings, found.size() + 1);
    }
    return found;
}

bool unprintable(unsigned char c)
{
    return c < ' ' || c > '~';
}

} // namespace

std::string SmbiosStructure::string(std::size_t offset, std::size_t max_length) const
{
    if (offset >= length())
        return "";
    std::string found = nth_string(strings, byte(offset));
    std::ranges::replace_if(found, unprintable, '.');
    return text::cut(found.empty() ? "Undefined" : found, max_length);
}

std::optional<ByteView> find_structure_table(ByteView image)
{
    for (std::size_t at = 0; at + sizeof(SMBIOSEntryPoint) <= image.size(); at += anchor.size()) {
        const auto entry = bytes::read<SMBIOSEntryPoint>(image, at);
        if (bytes::text(entry.sAnchorString) == anchor)
            return bytes::slice(image, at + entry.byEPSLength, entry.wSTLength);
    }
    return std::nullopt;
}

std::vector<SmbiosStructure> split_structures(ByteView table)
{
    std::vector<SmbiosStructure> structures;
    for (;;) {
        const std::size_t length = bytes::read<SMBIOS_HEADER>(table).byLength;
        if (length < sizeof(SMBIOS_HEADER) || length > table.size())
            return structures;
        const ByteView rest = table.subspan(length);
        const ByteView strings(
            rest.begin(),
            std::search(rest.begin(), rest.end(), end_of_strings.begin(), end_of_strings.end()));
        structures.push_back({table.first(length), strings});
        table = bytes::slice(rest, strings.size() + end_of_strings.size());
    }
}
