// The packets of the management processor's health-log service. A request is a bb_wrdx_req, one of
// the bodies below, and zeros up to bb_packet_size.
#pragma once

#include "common/channel/packet.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t health_log_service = 0x11;
inline constexpr std::size_t bb_packet_size = 1008;

enum BB_TYPE : std::int32_t { BB_BLACKBOX = 2, BB_CONTROL = 3 };

enum BB_BLACKBOX_SUBTYPE : std::int32_t {
    BB_REGISTER = 1,
    BB_UNREGISTER = 2,
    BB_DETAILS = 3,
    BB_DESCRIPTOR = 4,
    BB_FILTER = 5,
    BB_LOG_BLOB = 6,
    BB_LOG_ARRAY = 7,
    BB_LOG_INSTANCE = 9,
    BB_LOG_STATIC = 11,
    BB_OS_ALLOCATE = 13,
};

enum BB_CONTROL_SUBTYPE : std::int32_t { BB_INFO_GET = 7, BB_STATUS_GET = 11, BB_SUPPORTED = 13 };

struct [[gnu::packed]] bb_wrdx_req {
    pkt_hdr hdr;
    BB_TYPE type;
    std::int32_t subtype;
};
static_assert(sizeof(bb_wrdx_req) == 16);

struct [[gnu::packed]] BB_ALLOC_MSG {
    std::uint32_t classs;
    char name[32];
};
static_assert(sizeof(BB_ALLOC_MSG) == 36);

struct [[gnu::packed]] BB_REGISTER_MSG {
    static constexpr std::uint32_t array_flag = 0x08000000;

    char name[32];
    std::uint32_t classs;
    std::uint32_t flags;
    std::uint32_t size; // of a record, or of an array's element
    std::uint32_t count;
};
static_assert(sizeof(BB_REGISTER_MSG) == 48);

struct [[gnu::packed]] BB_DETAIL_MSG {
    static constexpr std::uint32_t BB_MODIFY_CODE = 2;

    std::int32_t handle;
    std::uint32_t modify_mask;
    std::uint32_t classs;
    std::uint32_t code;
    std::uint32_t flags;
};
static_assert(sizeof(BB_DETAIL_MSG) == 20);

// Followed by `size` bytes of descriptors.
struct [[gnu::packed]] BB_DESCRIBE_MSG {
    // Not the scope numbers of the descriptor itself.
    enum class Selection : std::uint32_t { classs = 1, code = 2, field = 3 };

    std::int32_t handle;
    Selection selection;
    std::uint32_t size;
};
static_assert(sizeof(BB_DESCRIBE_MSG) == 12);

// Followed by the filter, whose 32-bit words `bytes` counts.
struct [[gnu::packed]] BB_FILTER_MSG {
    std::int32_t handle;
    std::int32_t type;
    std::uint32_t bytes;
};
static_assert(sizeof(BB_FILTER_MSG) == 12);

// Followed by `size` bytes of data.
struct [[gnu::packed]] BB_LOG_MSG {
    std::int32_t handle;
    std::uint32_t size;
    std::uint32_t instance;
    std::uint32_t field;
};
static_assert(sizeof(BB_LOG_MSG) == 16);

struct [[gnu::packed]] BB_INFO {
    std::uint32_t version;
    std::uint32_t sw_disable;
    std::uint32_t hw_disable;
    std::uint32_t dl_disable;
    std::uint32_t file_disable;
    std::uint32_t temp_hold;
    std::uint32_t option_bits;
    std::uint32_t zip_disable;
};
static_assert(sizeof(BB_INFO) == 32);

// As much of a reply as any request has a use for.
struct [[gnu::packed]] bb_wrdx_resp {
    pkt_hdr hdr;
    std::int32_t rcode;
    std::int32_t answer; // a new feeder's handle, or the word that a control query asks for
    std::uint32_t parameter;
    std::uint32_t option;
    BB_INFO info;
};
// The reply's 512 data bytes are read only as far as BB_INFO goes.
static_assert(sizeof(bb_wrdx_resp) == 56 && offsetof(bb_wrdx_resp, rcode) == 8 &&
              offsetof(bb_wrdx_resp, info) == 24);

// Reply codes, and the results that the host's side adds to them.
inline constexpr int bb_success = 0;
inline constexpr int bb_invalid_handle = 5;
inline constexpr int bb_log_disabled = 9;
inline constexpr int bb_failure = -1;
