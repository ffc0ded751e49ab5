#include "common/channel/nvram.h"

#include "common/channel/device.h"
#include "common/channel/ipmi.h"
#include "common/util/clock.h"

#include <cstdio>
#include <thread>

namespace {

constexpr std::uint8_t oem_net_function = 0x36;
constexpr std::uint8_t nvram_command = 0x02;
constexpr int read_tries = 3;

enum class Access : std::uint8_t { read = 4, write = 5 };

// Followed by the name, a NUL and, in a write, the value.
struct [[gnu::packed]] NVRAM_ACCESS_REQUEST {
    Access ucSubType;
    std::uint16_t usSize;
};
static_assert(sizeof(NVRAM_ACCESS_REQUEST) == 3);

// Followed, after a read, by the value.
struct [[gnu::packed]] NVRAM_ACCESS_RESPONSE {
    Access ucSubType;
    std::uint8_t ucStatus;
    std::uint16_t usSize;
};
static_assert(sizeof(NVRAM_ACCESS_RESPONSE) == 4);

// The reply's data; empty on failure.
Bytes OsExecuteOEMNVRAMAccessCommand(const Fd& channel, NVRAM_ACCESS_REQUEST request,
                                     std::string_view name, ByteView value = {})
{
    const Bytes data =
        bytes::join({bytes::of(request), bytes::of_text(name), bytes::of('\0'), value});
    const auto response = OsKcsExecCmd_WRDX(channel, {oem_net_function, nvram_command, data});
    return response && response->CompletionCode == 0 ? response->Data : Bytes();
}

std::optional<NvramReply> parse_status(ByteView data)
{
    if (data.size() <= offsetof(NVRAM_ACCESS_RESPONSE, ucStatus))
        return std::nullopt;
    return NvramReply{bytes::read<NVRAM_ACCESS_RESPONSE>(data).ucStatus, {}};
}

std::string_view name_of(IntervalEV which)
{
    return which == IntervalEV::test_trap ? trapIntervalEV : kryLogIntervalEV;
}

} // namespace

std::optional<NvramReply> parse_nvram_reply(ByteView data, std::uint16_t capacity)
{
    auto reply = parse_status(data);
    if (!reply || reply->ucStatus != NvramReply::success)
        return reply;

    const auto head = bytes::read<NVRAM_ACCESS_RESPONSE>(data);
    if (head.usSize > capacity || data.size() < sizeof head + head.usSize)
        return std::nullopt;
    reply->ucData = bytes::copy(data.subspan(sizeof head, head.usSize));
    return reply;
}

std::optional<NvramReply> OsSetEV(const Fd& channel, std::string_view name, ByteView value)
{
    const NVRAM_ACCESS_REQUEST request{Access::write, static_cast<std::uint16_t>(value.size())};
    return parse_status(OsExecuteOEMNVRAMAccessCommand(channel, request, name, value));
}

std::optional<NvramReply> OsGetEV(const Fd& channel, std::string_view name, std::uint16_t capacity)
{
    const NVRAM_ACCESS_REQUEST request{Access::read, capacity};
    return parse_nvram_reply(OsExecuteOEMNVRAMAccessCommand(channel, request, name), capacity);
}

std::optional<NvramReply> write_variable(std::string_view name, ByteView value)
{
    const Fd channel = openMP();
    return channel ? OsSetEV(channel, name, value) : std::nullopt;
}

std::optional<NvramReply> read_variable(std::string_view name, std::uint16_t capacity)
{
    const Fd channel = openMP();
    for (int attempt = 0; channel && attempt < read_tries; ++attempt) {
        if (auto reply = OsGetEV(channel, name, capacity))
            return reply;
        std::this_thread::sleep_for(1s);
    }
    return std::nullopt;
}

std::optional<NvramReply> read_or_create(std::string_view name, ByteView initial,
                                         const std::function<void()>& create)
{
    auto reply = read_variable(name, static_cast<std::uint16_t>(initial.size()));
    if (reply && reply->ucStatus == NvramReply::absent) {
        create();
        reply = NvramReply{NvramReply::success, bytes::copy(initial)};
    }
    return reply;
}

bool setIntervalEV(IntervalEV which, std::uint32_t seconds)
{
    const auto reply = write_variable(name_of(which), bytes::of(seconds));
    if (!reply)
        return false;
    if (reply->ucStatus != NvramReply::success)
        std::printf("Set Periodic Trap Interval Failed with error [0x%x]!\n", reply->ucStatus);
    return reply->ucStatus == NvramReply::success;
}

std::optional<std::uint32_t> getIntervalEV(IntervalEV which)
{
    constexpr std::uint32_t off = 0;
    const auto reply =
        read_or_create(name_of(which), bytes::of(off), [which] { setIntervalEV(which, off); });
    if (!reply)
        return std::nullopt;
    if (reply->ucStatus != NvramReply::success) {
        std::printf(" Get Periodic Trap Interval Failed! return status [0x%x]\n", reply->ucStatus);
        return std::nullopt;
    }
    return bytes::read<std::uint32_t>(reply->ucData);
}
