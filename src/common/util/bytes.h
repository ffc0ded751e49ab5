// Bounds-checked access to bytes that come from a device, a library or a socket. Whatever lies
// beyond the bytes at hand reads as zero; callers compare sizes where a short input is an error.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "packets and records are laid out as little-endian structs");

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

namespace bytes {

// Up to `length` bytes from `offset` on.
inline ByteView slice(ByteView data, std::size_t offset, std::size_t length = SIZE_MAX)
{
    offset = std::min(offset, data.size());
    return data.subspan(offset, std::min(length, data.size() - offset));
}

// A little-endian number or a packed struct at `offset`.
template <class T>
T read(ByteView data, std::size_t offset = 0)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    std::ranges::copy(slice(data, offset, sizeof value), reinterpret_cast<std::uint8_t*>(&value));
    return value;
}

// A big-endian number at `offset`.
template <std::unsigned_integral T>
T read_big_endian(ByteView data, std::size_t offset = 0)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
        value = static_cast<T>(value << 8 | read<std::uint8_t>(data, offset + i));
    return value;
}

// The bytes of a number or a packed struct.
template <class T>
ByteView of(const T& value)
{
    static_assert(std::has_unique_object_representations_v<T>, "padding would leak");
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

inline ByteView of_text(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The text in a fixed-width field: up to its first NUL, or all of it.
inline std::string text(ByteView field)
{
    return {field.begin(), std::ranges::find(field, 0)};
}

template <std::size_t N>
std::string text(const char (&field)[N])
{
    return text(of(field));
}

// Fills a fixed-width field with as much of `text` as leaves room for a NUL, then zeros.
template <std::size_t N>
void store(char (&field)[N], std::string_view text)
{
    std::fill(field + text.copy(field, N - 1), field + N, '\0');
}

inline void append(Bytes& data, ByteView more)
{
    data.insert(data.end(), more.begin(), more.end());
}

inline Bytes copy(ByteView data)
{
    return {data.begin(), data.end()};
}

inline Bytes join(std::initializer_list<ByteView> pieces)
{
    Bytes joined;
    for (const ByteView piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

} // namespace bytes
