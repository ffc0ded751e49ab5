// Replies of the management processor, as the channel helpers and the health-log transport read
// them.
//
// The channel devices are this program's own: each opens as /dev/null, and every receive gets the
// input as its reply, under the sequence number of the request.
#include "bb/messages.h"
#include "common/channel/addresses.h"
#include "common/channel/device.h"
#include "common/channel/ipmi.h"
#include "common/channel/nvram.h"
#include "fuzz/input.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <set>

namespace {

constexpr unsigned long receive_request = 0x100;

std::set<int> channels;
std::uint16_t last_seqno = 0;
ByteView reply;

bool is_channel(std::string_view path)
{
    for (int number = 0; number <= highest_channel; ++number)
        if (path == channel_path(number))
            return true;
    return false;
}

void* last_argument(va_list& arguments)
{
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    return argument;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    const bool channel = is_channel(path);
    const int fd = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, channel ? "/dev/null" : path, flags & ~O_EXCL, mode));
    if (channel && fd >= 0)
        channels.insert(fd);
    return fd;
}

extern "C" int close(int fd)
{
    channels.erase(fd);
    return static_cast<int>(::syscall(SYS_close, fd));
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size)
{
    if (channels.contains(fd))
        last_seqno = bytes::read<pkt_hdr>({static_cast<const std::uint8_t*>(data), size}).seqno;
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    auto* const buffer = static_cast<std::uint8_t*>(last_argument(arguments));
    if (request != receive_request || !channels.contains(fd))
        return static_cast<int>(::syscall(SYS_ioctl, fd, request, buffer));

    // A driver that says it has received more than a packet can hold wrote only that much.
    std::copy_n(reply.begin(), std::min(reply.size(), max_packet_size), buffer);
    if (reply.size() >= offsetof(pkt_hdr, cmdno))
        std::copy_n(bytes::of(last_seqno).begin(), sizeof last_seqno,
                    buffer + offsetof(pkt_hdr, seqno));
    return static_cast<int>(reply.size());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reply = fuzz::bytes(data, size);

    // The request is the one that the reply answers, or the check of its header would stop most
    // inputs before their data is read.
    const auto head = bytes::read<pkt_hdr>(reply);
    const KCS_REQPKT request{
        static_cast<std::uint8_t>((bytes::read<std::uint8_t>(reply, sizeof head) >> 2) - 1),
        bytes::read<std::uint8_t>(reply, sizeof head + 1),
        {}};
    if (const auto ipmi = parse_ipmi_reply(reply, request, head.seqno))
        parse_nvram_reply(ipmi->Data, bytes::read<std::uint16_t>(ipmi->Data, 2));
    parse_nvram_reply(reply, UINT16_MAX);
    parse_IPv4_reply(reply);
    parse_IPv6_reply(reply);

    if (const Fd channel = openMP()) {
        OsGetEV(channel, "JVHVM8", sizeof(std::uint32_t));
        OsSetEV(channel, "JVHVM8", bytes::of(std::uint32_t{0}));
    }
    get_Mox_IPv4();
    get_Mox_IPv6();

    int answer = 0;
    bb_supported(answer);
    bb_disabled(answer);
    bb_class_allocate("yvk");
    bb_register("drivers", 1, 0, 64, answer);
    bb_log(answer, bytes::of_text("record"));
    return 0;
}
