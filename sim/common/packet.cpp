#include "sim/common/packet.h"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

constexpr std::string_view digits = "0123456789abcdef";

} // namespace

Packet Packet::with_header(std::size_t size, unsigned seqno, unsigned cmdno, unsigned svc)
{
    Packet packet{std::string(size, '\0')};
    return packet.put16(0, size).put16(2, seqno).put16(4, cmdno).put16(6, svc);
}

unsigned Packet::u8(std::size_t offset) const
{
    return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0;
}

std::string Packet::slice(std::size_t offset, std::size_t length) const
{
    return bytes.substr(std::min(offset, bytes.size()), length);
}

std::string Packet::text(std::size_t offset, std::size_t width) const
{
    const std::string field = slice(offset, width);
    return field.substr(0, field.find('\0'));
}

Packet& Packet::put(std::size_t offset, std::string_view data)
{
    bytes.resize(std::max(bytes.size(), offset + data.size()));
    data.copy(bytes.data() + offset, data.size());
    return *this;
}

Packet& Packet::put_number(std::size_t offset, std::size_t width, std::uint64_t value)
{
    std::string data;
    for (; width > 0; --width, value >>= 8)
        data += static_cast<char>(value);
    return put(offset, data);
}

std::string to_hex(std::string_view bytes, std::string_view separator)
{
    std::string hex;
    for (const unsigned char byte : bytes) {
        if (!hex.empty())
            hex += separator;
        hex += {digits[byte >> 4], digits[byte & 15]};
    }
    return hex;
}

std::string from_hex(std::string_view hex)
{
    std::string bytes;
    bool high = true;
    for (const unsigned char c : hex) {
        const std::size_t digit = digits.find(static_cast<char>(std::tolower(c)));
        if (digit == digits.npos)
            continue;
        if (high)
            bytes += static_cast<char>(digit << 4);
        else
            bytes.back() |= static_cast<char>(digit);
        high = !high;
    }
    return bytes;
}

} // namespace sim
