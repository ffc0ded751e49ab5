#include "woxd/handshake.h"

#include "common/channel/device.h"
#include "common/util/clock.h"
#include "woxd/log.h"
#include "woxd/stop_request.h"

#include <poll.h>

#include <functional>
#include <thread>

namespace {

constexpr int polls_for_a_reply = 3;
constexpr std::chrono::milliseconds reply_poll_timeout = 10s;

enum class Verdict { accepted, refused, not_the_reply };

// What tells the waits for the replies apart.
struct Exchange {
    const char* name;
    bool detects_reset = true;
    // Only the reverse HELLO and CONNECT have these.
    const char* function = nullptr;
    const char* waiting_text = nullptr;
    const char* event_text = nullptr;
    const char* short_reply_name = nullptr;
    std::size_t shortest_reply = 0;
};

constexpr Exchange plain_exchange{.name = "SNMP_HELLO"};

constexpr Exchange reverse_hello{
    .name = "WOX_HELLO",
    .function = "do_hello_rev",
    .waiting_text = "waiting on Mox reverse mode response",
    .event_text = "do_hello_rev: got an event. going to read",
    .short_reply_name = "WOX_HELLO_REV",
    .shortest_reply = sizeof(pkt_8193) + 1,
};

constexpr Exchange reverse_connect{
    .name = "WOX_HELLO_CONNECT",
    .detects_reset = false,
    .function = "do_connect_rev",
    .waiting_text = "do_connect_rev: waiting on Mox WOX_HELLO_CONNECT response",
    .event_text = "do_connect_rev: Got an event. going to read",
    .short_reply_name = "WOX_HELLO_CONNECT",
    .shortest_reply = sizeof(pkt_8193),
};

void check_Mox_reset(int errcode)
{
    debuglog("check_Mox_reset\n");
    if (!is_reset(errcode))
        return;
    woxlog(LOG_INFO, "Detected Mox Reset.\n");
    std::this_thread::sleep_for(reset_pause);
}

struct Sent {
    bool whole;
    int written;
    int error;
};

Sent send_request(const Bmc& bmc, ByteView request)
{
    dump_wrdx(request);
    const ssize_t written = zvmox_write(bmc.fd(), request);
    const Sent sent{written == std::ssize(request), static_cast<int>(written),
                    written < 0 ? errno : 0};
    std::this_thread::sleep_for(device_pace);
    return sent;
}

// Has `judge` look at what arrives in three polls. Unless the last of them times out, a request
// that nothing refused counts as accepted.
bool await_reply(const Bmc& bmc, const Exchange& exchange,
                 const std::function<Verdict(ByteView)>& judge)
{
    for (int polls_left = polls_for_a_reply; polls_left > 0; --polls_left) {
        if (exchange.waiting_text)
            debuglog("%s\n", exchange.waiting_text);
        pollfd entry{.fd = bmc.fd().get(), .events = POLLIN, .revents = 0};
        const int ready = ::poll(&entry, 1, reply_poll_timeout.count());
        if (ready == 0 && exchange.function)
            debuglog("%s: got timeout. retries = [%d]\n", exchange.function, polls_left - 1);
        if (ready == 0 && polls_left == 1) {
            woxlog(LOG_ERR, "Failed: Timed out waiting for %s response\n", exchange.name);
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            woxlog(LOG_ERR, "Failed: poll() error=%d\n", errno);
            return false;
        }
        if (ready <= 0 || !(entry.revents & POLLIN))
            continue;

        if (exchange.event_text)
            debuglog("%s = %zu\n", exchange.event_text, pkt_8193::full_size);
        const std::optional<Bytes> reply = zvmox_read(bmc.fd());
        if (!reply) {
            woxlog(LOG_ERR, "Failed: read() error=%d\n", errno);
            if (exchange.detects_reset)
                check_Mox_reset(errno);
            return false;
        }
        if (const Verdict verdict = judge(*reply); verdict != Verdict::not_the_reply)
            return verdict == Verdict::accepted;
    }
    return true;
}

bool is_short(ByteView reply, std::size_t expected)
{
    if (reply.size() < expected)
        woxlog(LOG_ERR, "Failed: read() < len %d\n", static_cast<int>(reply.size()));
    return reply.size() < expected;
}

// The reply is known by its low sequence number; only beside a higher one does an error count.
Verdict judge_by_seqno(ByteView reply, std::uint16_t highest_reply_seqno)
{
    const auto head = bytes::read<pkt_8093>(reply);
    if (head.hdr.seqno <= highest_reply_seqno)
        return Verdict::accepted;
    if (head.errcode == 0)
        return Verdict::not_the_reply;
    woxlog(LOG_ERR, "Failed: read()<errcode error=%d\n", head.errcode);
    return Verdict::refused;
}

Verdict judge_forward_hello(ByteView reply)
{
    return is_short(reply, sizeof(pkt_8093)) ? Verdict::refused : judge_by_seqno(reply, 0);
}

// The wait for the reply follows even when this fails.
void send_greeting(const Bmc& bmc, const Exchange& exchange, ByteView request)
{
    const Sent sent = send_request(bmc, request);
    if (sent.whole)
        return;
    woxlog(LOG_ERR, "Failed: Writing ZVMOX %s errno =%d\n", exchange.name, sent.error);
    if (exchange.detects_reset)
        check_Mox_reset(sent.error);
}

bool say_bye(const Bmc& bmc, ByteView request, std::size_t reply_size)
{
    if (const Sent sent = send_request(bmc, request); !sent.whole) {
        woxlog(LOG_ERR, "Failed: Writing SNMP_HELLO_BYE send=%d errno =%d\n", sent.written,
               sent.error);
        check_Mox_reset(sent.error);
        return false;
    }

    return await_reply(bmc, plain_exchange, [reply_size](ByteView reply) {
        if (reply_size == pkt_8193::full_size)
            dump_wrdx(reply);
        const auto head = bytes::read<pkt_8093>(reply);
        if (is_short(reply, reply_size))
            return Verdict::refused;
        if (head.errcode == 0)
            return head.hdr.seqno == 0 ? Verdict::accepted : Verdict::not_the_reply;
        woxlog(LOG_ERR, "Failed: read() returned err=%d\n", head.errcode);
        return Verdict::refused;
    });
}

pkt_0093 forward_request(const Bmc& bmc, HandshakeOp op)
{
    return {bmc.header(sizeof(pkt_0093), 0, command::forward_handshake), op};
}

pkt_0193 reverse_request(const Bmc& bmc, HandshakeOp op)
{
    return {bmc.header(sizeof(pkt_0193), 0, command::reverse_handshake), op};
}

Verdict judge_reverse_part(const Exchange& exchange, ByteView reply)
{
    constexpr std::uint16_t highest_reply_seqno = 2;
    const auto head = bytes::read<pkt_8193>(reply);
    const int length = static_cast<int>(reply.size());
    if (debug_wrdx())
        debuglog("read = %d idx=%d more =%d\n", length, head.idx, head.more);
    dump_wrdx(reply);

    if (reply.size() < exchange.shortest_reply) {
        woxlog(LOG_ERR, "Failed: %s response read() < len %d\n", exchange.short_reply_name, length);
        return Verdict::refused;
    }
    return judge_by_seqno(reply, highest_reply_seqno);
}

// Each part of the reply says whether another follows.
bool reverse_exchange(const Bmc& bmc, const Exchange& exchange, HandshakeOp op)
{
    debuglog(" %s\n", exchange.function);
    send_greeting(bmc, exchange, bytes::of(reverse_request(bmc, op)));

    while (!stop_requested()) {
        std::optional<bool> more;
        const bool accepted = await_reply(bmc, exchange, [&](ByteView reply) {
            more = bytes::read<pkt_8193>(reply).more != 0;
            return judge_reverse_part(exchange, reply);
        });
        // Polls that neither time out nor bring anything are those of a channel that has hung up.
        if (!accepted || !more.has_value())
            return false;
        if (!*more)
            return true;
    }
    return false;
}

} // namespace

bool do_hello_fwd(const Bmc& bmc)
{
    debuglog("woxd do_hello_fwd\n");
    send_greeting(bmc, plain_exchange, bytes::of(forward_request(bmc, HandshakeOp::hello)));
    return await_reply(bmc, plain_exchange, judge_forward_hello);
}

bool go_bye_fwd(const Bmc& bmc)
{
    debuglog(" go_bye_fwd\n");
    return say_bye(bmc, bytes::of(forward_request(bmc, HandshakeOp::bye)), sizeof(pkt_8093));
}

bool do_hello_rev(const Bmc& bmc)
{
    return reverse_exchange(bmc, reverse_hello, HandshakeOp::hello);
}

bool do_connect_rev(const Bmc& bmc)
{
    return reverse_exchange(bmc, reverse_connect, HandshakeOp::connect);
}

bool go_bye_rev(Bmc& bmc)
{
    debuglog(" go_bye_rev\n");
    const bool acknowledged =
        say_bye(bmc, bytes::of(reverse_request(bmc, HandshakeOp::bye)), pkt_8193::full_size);
    bmc.bmc_close();
    return acknowledged;
}
