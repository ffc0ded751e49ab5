// The management processor's channel devices. A device belongs to one process at a time: short
// accesses take the lowest free one, lasting channels the highest.
#pragma once

#include "common/channel/packet.h"
#include "common/util/bytes.h"
#include "common/util/fd.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

inline constexpr int highest_channel = 15;

std::string channel_path(int number);
// Fails when another process holds the device.
Fd open_channel(int number);
// The lowest free device.
Fd openMP();

struct LastingChannel {
    Fd fd;
    int number = -1;
};
// The highest free device from highest_channel down to `lowest`.
LastingChannel open_lasting_channel(int lowest);

// A reset of the management processor takes its devices away for a while: a call on one then
// fails with ENODEV, and the processor is back after reset_pause.
inline bool is_reset(int error)
{
    return error == ENODEV;
}
inline constexpr std::chrono::seconds reset_pause{90};

// Sends one packet. Returns the number of bytes taken, or -1 with errno set.
ssize_t zvmox_write(const Fd& channel, ByteView packet);
// Receives one packet. On failure errno is set.
std::optional<Bytes> zvmox_read(const Fd& channel);
// The same into a buffer of the caller's; returns the part of it that the packet fills.
std::optional<ByteView> zvmox_read(const Fd& channel,
                                   std::span<std::uint8_t, max_packet_size> buffer);

// One request and its reply.
std::optional<Bytes> getResponse(const Fd& channel, ByteView request);
