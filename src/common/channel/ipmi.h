// IPMI requests, carried over the channel.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"

#include <optional>

struct KCS_REQPKT {
    std::uint8_t ucNetFN;
    std::uint8_t ucCommand;
    Bytes data;
};

struct IpmiResponse {
    std::uint8_t CompletionCode;
    Bytes Data;
};

// Nothing when the exchange fails twice or the reply belongs to another request.
std::optional<IpmiResponse> OsKcsExecCmd_WRDX(const Fd& channel, const KCS_REQPKT& request);

// Nothing when the packet is not the reply to `request`, sent with that sequence number.
std::optional<IpmiResponse> parse_ipmi_reply(ByteView packet, const KCS_REQPKT& request,
                                             std::uint16_t sequence);
