// What a fuzz target is given, in the forms that the code under test takes.
#pragma once

#include "common/util/bytes.h"
#include "common/util/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline ByteView bytes(const std::uint8_t* data, std::size_t size)
{
    return {data, size};
}

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The first N texts between form feeds, for code that reads several listings at once; those that
// the input lacks are empty.
template <std::size_t N>
std::array<std::string_view, N> texts(const std::uint8_t* data, std::size_t size)
{
    const auto pieces = text::split(text(data, size), '\f');
    std::array<std::string_view, N> result{};
    for (std::size_t i = 0; i < N && i < pieces.size(); ++i)
        result[i] = pieces[i];
    return result;
}

// A property that the code under test keeps for any input. A breach is a finding.
inline void expect(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace fuzz
