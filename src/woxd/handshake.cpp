#include "woxd/handshake.h"

#include "common/channel/device.h"
#include "common/util/clock.h"
#include "woxd/log.h"

#include <poll.h>

#include <functional>
#include <thread>

namespace {

constexpr int polls_for_a_reply = 3;
constexpr std::chrono::milliseconds poll_timeout = 10s;
constexpr std::chrono::seconds reset_duration = 90s;

enum class Verdict { accepted, refused, not_the_reply };

void check_Mox_reset(int errcode)
{
    debuglog("check_Mox_reset\n");
    if (errcode != ENODEV)
        return;
    woxlog(LOG_INFO, "Detected Mox Reset.\n");
    std::this_thread::sleep_for(reset_duration);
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
    std::this_thread::sleep_for(1ms);
    return sent;
}

// Has `judge` look at what arrives in three polls. Unless the last of them times out, a request
// that nothing refused counts as accepted.
bool await_reply(const Bmc& bmc, const char* request_name,
                 const std::function<Verdict(ByteView)>& judge)
{
    for (int polls_left = polls_for_a_reply; polls_left > 0; --polls_left) {
        pollfd entry{.fd = bmc.fd().get(), .events = POLLIN, .revents = 0};
        const int ready = ::poll(&entry, 1, poll_timeout.count());
        if (ready == 0 && polls_left == 1) {
            woxlog(LOG_ERR, "Failed: Timed out waiting for %s response\n", request_name);
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            woxlog(LOG_ERR, "Failed: poll() error=%d\n", errno);
            return false;
        }
        if (ready <= 0 || !(entry.revents & POLLIN))
            continue;

        const std::optional<Bytes> reply = zvmox_read(bmc.fd());
        if (!reply) {
            woxlog(LOG_ERR, "Failed: read() error=%d\n", errno);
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

Verdict judge_forward_hello(ByteView reply)
{
    const auto head = bytes::read<pkt_8093>(reply);
    if (is_short(reply, sizeof head))
        return Verdict::refused;
    if (head.hdr.seqno == 0)
        return Verdict::accepted;
    if (head.errcode == 0)
        return Verdict::not_the_reply;
    woxlog(LOG_ERR, "Failed: read()<errcode error=%d\n", head.errcode);
    return Verdict::refused;
}

bool say_bye(const Bmc& bmc, ByteView request, std::size_t reply_size)
{
    if (const Sent sent = send_request(bmc, request); !sent.whole) {
        woxlog(LOG_ERR, "Failed: Writing SNMP_HELLO_BYE send=%d errno =%d\n", sent.written,
               sent.error);
        check_Mox_reset(sent.error);
        return false;
    }

    return await_reply(bmc, "SNMP_HELLO", [reply_size](ByteView reply) {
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

} // namespace

bool do_hello_fwd(const Bmc& bmc)
{
    debuglog("woxd do_hello_fwd\n");
    const pkt_0093 request = forward_request(bmc, HandshakeOp::hello);
    if (const Sent sent = send_request(bmc, bytes::of(request)); !sent.whole) {
        woxlog(LOG_ERR, "Failed: Writing ZVMOX SNMP_HELLO errno =%d\n", sent.error);
        check_Mox_reset(sent.error);
    }
    return await_reply(bmc, "SNMP_HELLO", judge_forward_hello);
}

bool go_bye_fwd(const Bmc& bmc)
{
    debuglog(" go_bye_fwd\n");
    return say_bye(bmc, bytes::of(forward_request(bmc, HandshakeOp::bye)), sizeof(pkt_8093));
}
