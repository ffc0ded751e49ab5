// The health-log process's own channel to the management processor. It is opened when needed and
// closed on any failure, so there is no recovery step: the next request opens one again.
#pragma once

#include "bb/packets.h"
#include "common/util/bytes.h"

#include <optional>

// `handler` is called when a failure has shown that the management processor was reset, and it has
// been given the time to come back.
void on_Mox_reset(void (*handler)());

// Sends a packet with its size in its header.
bool doWrite(ByteView request);
std::optional<Bytes> doRead();

// The reply in a packet; nothing when the packet is too short to hold its reply code.
std::optional<bb_wrdx_resp> reply_in(ByteView packet);

// One request, as it is, and its reply. When there is no reply, the reply code is bb_failure.
bb_wrdx_resp doWriteRead(ByteView request);
