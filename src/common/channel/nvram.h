// Variables in the management processor's NVRAM, where the programs keep their settings.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"

#include <functional>
#include <optional>
#include <string_view>

// The programs' variables.
inline constexpr std::string_view trapIntervalEV = "JVHVM8";   // yvk_esxcli's, for yvkd
inline constexpr std::string_view kryLogIntervalEV = "JVHVM9"; // yvk_esxcli's, for yvkd-kry
inline constexpr std::string_view woxEV = "JVHVM6";            // woxd's reverse mode

struct NvramReply {
    static constexpr std::uint8_t success = 0;
    static constexpr std::uint8_t absent = 0x88;

    std::uint8_t ucStatus;
    Bytes ucData;
};

// Both give nothing when the exchange fails; otherwise the variable's fate is in the status.
std::optional<NvramReply> OsSetEV(const Fd& channel, std::string_view name, ByteView value);
std::optional<NvramReply> OsGetEV(const Fd& channel, std::string_view name, std::uint16_t capacity);

// Nothing when the reply is cut off or its value exceeds `capacity`.
std::optional<NvramReply> parse_nvram_reply(ByteView data, std::uint16_t capacity);

// The same on a channel of their own. A read is tried three times, a second apart.
std::optional<NvramReply> write_variable(std::string_view name, ByteView value);
std::optional<NvramReply> read_variable(std::string_view name, std::uint16_t capacity);
// Reads a variable of initial's size. One that does not exist is created by `create` and then
// reads as `initial`.
std::optional<NvramReply> read_or_create(std::string_view name, ByteView initial,
                                         const std::function<void()>& create);

// Intervals in seconds, 0 being off. Both functions tell a refusal on standard output.
enum class IntervalEV { test_trap = 8, usage_logging = 9 };

bool setIntervalEV(IntervalEV which, std::uint32_t seconds);
// Nothing when the interval cannot be read. One that does not exist is created as 0.
std::optional<std::uint32_t> getIntervalEV(IntervalEV which);
