// The SMI string: any bytes, ordered as unsigned numbers, a prefix before its extensions.
#pragma once

#include "common/util/bytes.h"
#include "woxd/snmp/syntax.h"

#include <compare>
#include <string>

namespace travine {

class OctetStr {
public:
    OctetStr() = default;
    OctetStr(const char* text) : bytes_(text) {}
    OctetStr(std::string text) : bytes_(std::move(text)) {}
    explicit OctetStr(ByteView data) : bytes_(data.begin(), data.end()) {}

    ByteView data() const { return bytes::of_text(bytes_); }
    std::size_t len() const { return bytes_.size(); }
    std::uint8_t operator[](std::size_t at) const { return bytes::read<std::uint8_t>(data(), at); }

    OctetStr& operator+=(const OctetStr& more);
    OctetStr& operator+=(std::uint8_t byte);

    // Orders by the first `n` bytes.
    std::strong_ordering nCompare(std::size_t n, const OctetStr& other) const;
    friend auto operator<=>(const OctetStr&, const OctetStr&) = default;

    static constexpr Syntax get_syntax() { return Syntax::octets; }
    // The text, or the hexadecimal form when there is more than text and line ends in it.
    std::string get_printable() const;
    std::string get_printable_hex() const;

private:
    std::string bytes_;
};

} // namespace travine
