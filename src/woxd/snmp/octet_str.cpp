#include "woxd/snmp/octet_str.h"

#include "common/util/text.h"

#include <cctype>

namespace travine {

OctetStr& OctetStr::operator+=(const OctetStr& more)
{
    bytes_ += more.bytes_;
    return *this;
}

OctetStr& OctetStr::operator+=(std::uint8_t byte)
{
    bytes_ += static_cast<char>(byte);
    return *this;
}

std::strong_ordering OctetStr::nCompare(std::size_t n, const OctetStr& other) const
{
    return bytes_.compare(0, n, other.bytes_, 0, n) <=> 0;
}

std::string OctetStr::get_printable() const
{
    const auto is_text = [](std::uint8_t c) { return std::isprint(c) || c == '\r' || c == '\n'; };
    return std::ranges::all_of(data(), is_text) ? bytes_ : get_printable_hex();
}

std::string OctetStr::get_printable_hex() const
{
    constexpr std::size_t bytes_per_line = 16;
    std::string dump;
    for (std::size_t start = 0; start < len(); start += bytes_per_line) {
        std::string numbers, characters;
        for (const std::uint8_t byte : bytes::slice(data(), start, bytes_per_line)) {
            numbers += text::format("%2.2X ", byte);
            characters += std::isprint(byte) ? static_cast<char>(byte) : '.';
        }
        numbers.resize(3 * bytes_per_line, ' ');
        dump += text::format("  %s   %s\r\n", numbers.c_str(), characters.c_str());
    }
    return dump;
}

} // namespace travine
