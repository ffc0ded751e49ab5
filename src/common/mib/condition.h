// How well a component is, in every status cell, condition column and notification.
#pragma once

#include <cstdint>

// In rising order of concern: std::max gives the worst.
enum class Condition : std::uint8_t { none = 0, other = 1, ok = 2, degraded = 3, failed = 4 };
