// How the stand-in kit reaches the hardware: through the stand-in libdfc.so, which alone knows
// where the boards' files lie.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

struct FcBoard {
    std::uint32_t index;

    bool has(const std::string& key) const;
    std::string text(const std::string& key) const;
    std::uint32_t number(const std::string& key) const;
    std::array<std::uint8_t, 8> wwn(const std::string& key) const;
    // Whether the call of that name is to fail this time.
    bool fails(const std::string& call) const;
};

} // namespace sim
