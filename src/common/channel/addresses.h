// The management processor's own network addresses.
#pragma once

#include "common/util/bytes.h"

#include <optional>
#include <string>

struct MoxIPv6 {
    std::string address; // empty when it has none
    bool ipv6Enabled = false;
    bool ipv4Enabled = false;
};

// Both give nothing when no channel is free or the exchange fails.
std::optional<std::string> get_Mox_IPv4();
std::optional<MoxIPv6> get_Mox_IPv6();

std::optional<std::string> parse_IPv4_reply(ByteView reply);
std::optional<MoxIPv6> parse_IPv6_reply(ByteView reply);
