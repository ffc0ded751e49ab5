// The management processor's channel devices. A device belongs to one process at a time: short
// accesses take the lowest free one, lasting channels the highest.
#pragma once

#include "common/channel/packet.h"
#include "common/util/bytes.h"
#include "common/util/fd.h"

#include <optional>
#include <string>

inline constexpr int highest_channel = 15;

std::string channel_path(int number);
// Fails when another process holds the device.
Fd open_channel(int number);
// The lowest free device.
Fd openMP();

// Sends one packet. Returns the number of bytes taken, or -1 with errno set.
ssize_t zvmox_write(const Fd& channel, ByteView packet);
// Receives one packet. On failure errno is set.
std::optional<Bytes> zvmox_read(const Fd& channel);

// One request and its reply.
std::optional<Bytes> getResponse(const Fd& channel, ByteView request);
