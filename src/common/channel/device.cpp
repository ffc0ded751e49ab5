#include "common/channel/device.h"

#include "common/util/clock.h"

#include <sys/ioctl.h>

#include <array>
#include <thread>

namespace {

constexpr unsigned long receive_request = 0x100;

} // namespace

std::string channel_path(int number)
{
    return "/vmfs/devices/char/vmkdriver/zvmox-d0ccb" + std::to_string(number);
}

Fd open_channel(int number)
{
    return Fd::open(channel_path(number), O_RDWR | O_EXCL);
}

Fd openMP()
{
    for (int number = 0; number <= highest_channel; ++number)
        if (Fd channel = open_channel(number))
            return channel;
    return {};
}

LastingChannel open_lasting_channel(int lowest)
{
    for (int number = highest_channel; number >= lowest; --number)
        if (Fd channel = open_channel(number))
            return {std::move(channel), number};
    return {};
}

ssize_t zvmox_write(const Fd& channel, ByteView packet)
{
    return ::write(channel.get(), packet.data(), packet.size());
}

std::optional<ByteView> zvmox_read(const Fd& channel,
                                   std::span<std::uint8_t, max_packet_size> buffer)
{
    // The driver is not told the buffer's size: it takes room for the largest packet for granted.
    const int length = ::ioctl(channel.get(), receive_request, buffer.data());
    if (length < 0)
        return std::nullopt;
    if (static_cast<std::size_t>(length) > buffer.size())
        return ByteView(); // no such packet can have arrived
    return ByteView(buffer).first(length);
}

std::optional<Bytes> zvmox_read(const Fd& channel)
{
    std::array<std::uint8_t, max_packet_size> buffer;
    const std::optional<ByteView> packet = zvmox_read(channel, buffer);
    if (!packet)
        return std::nullopt;
    return bytes::copy(*packet);
}

std::optional<Bytes> getResponse(const Fd& channel, ByteView request)
{
    if (zvmox_write(channel, request) != std::ssize(request))
        return std::nullopt;
    std::this_thread::sleep_for(100us);
    return zvmox_read(channel);
}
