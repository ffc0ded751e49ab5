#include "bb/transport.h"

#include "common/channel/device.h"
#include "common/util/clock.h"
#include "common/util/process.h"

#include <cstddef>

namespace {

// Channel 0 is left to the short accesses.
constexpr int lowest_channel = 1;
constexpr auto pause_without_channel = 30s;

struct {
    Fd bb_fd;
    void (*reset_handler)() = nullptr;
} state;

bool init_bb()
{
    if (!state.bb_fd)
        state.bb_fd = open_lasting_channel(lowest_channel).fd;
    if (!state.bb_fd)
        sleep_while_running(pause_without_channel);
    return static_cast<bool>(state.bb_fd);
}

bool bb_check_Mox_reset(int error)
{
    if (!is_reset(error))
        return false;
    sleep_while_running(reset_pause);
    return true;
}

void close_bb(bool reset)
{
    state.bb_fd.reset();
    if (reset && state.reset_handler)
        state.reset_handler();
}

bool send_packet(ByteView packet)
{
    if (!init_bb())
        return false;
    const ssize_t written = zvmox_write(state.bb_fd, packet);
    if (written <= 0)
        close_bb(written < 0 && bb_check_Mox_reset(errno));
    return written > 0;
}

} // namespace

void on_Mox_reset(void (*handler)())
{
    state.reset_handler = handler;
}

bool doWrite(ByteView request)
{
    const auto pktsize = static_cast<std::uint16_t>(request.size());
    return send_packet(bytes::join({bytes::of(pktsize), bytes::slice(request, sizeof pktsize)}));
}

std::optional<Bytes> doRead()
{
    if (!init_bb())
        return std::nullopt;
    auto reply = zvmox_read(state.bb_fd);
    if (!reply)
        close_bb(bb_check_Mox_reset(errno));
    return reply;
}

std::optional<bb_wrdx_resp> reply_in(ByteView packet)
{
    // Zeros would stand for a code that was never sent, and 0 is success.
    if (packet.size() < offsetof(bb_wrdx_resp, rcode) + sizeof(bb_wrdx_resp::rcode))
        return std::nullopt;
    return bytes::read<bb_wrdx_resp>(packet);
}

bb_wrdx_resp doWriteRead(ByteView request)
{
    bb_wrdx_resp reply{};
    reply.rcode = bb_failure;
    if (const auto packet = send_packet(request) ? doRead() : std::nullopt)
        reply = reply_in(*packet).value_or(reply);
    if (reply.rcode != bb_success)
        close_bb(false);
    return reply;
}
