// Bytes that are read and written by offset, so that no struct of the product is taken on trust.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Numbers are little-endian. What lies beyond the end reads as zero, and writing there extends it.
struct Packet {
    std::string bytes;

    // `size` zero bytes under a channel header.
    static Packet with_header(std::size_t size, unsigned seqno, unsigned cmdno, unsigned svc);

    unsigned u8(std::size_t offset) const;
    unsigned u16(std::size_t offset) const { return u8(offset) | u8(offset + 1) << 8; }
    unsigned u32(std::size_t offset) const { return u16(offset) | u16(offset + 2) << 16; }
    std::string slice(std::size_t offset, std::size_t length = std::string::npos) const;
    // Up to the first NUL.
    std::string text(std::size_t offset, std::size_t width = std::string::npos) const;

    Packet& put(std::size_t offset, std::string_view data);
    Packet& put_number(std::size_t offset, std::size_t width, std::uint64_t value);
    Packet& put8(std::size_t offset, unsigned value) { return put_number(offset, 1, value); }
    Packet& put16(std::size_t offset, unsigned value) { return put_number(offset, 2, value); }
    Packet& put32(std::size_t offset, unsigned value) { return put_number(offset, 4, value); }

    unsigned seqno() const { return u16(2); }
    unsigned cmdno() const { return u16(4); }
    unsigned svc() const { return u16(6); }
};

std::string to_hex(std::string_view bytes, std::string_view separator = "");
// Passes over everything that is not a hexadecimal digit.
std::string from_hex(std::string_view hex);

} // namespace sim
