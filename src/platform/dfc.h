// libdfc.so, the Fibre Channel driver's management library. A status of 0 is success.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct DFC_PCI_IDS {
    std::uint64_t unused_head[3];
    std::uint64_t function; // in the low three bits
    std::uint64_t unused_tail[2];
};
static_assert(sizeof(DFC_PCI_IDS) == 48 && offsetof(DFC_PCI_IDS, function) == 24);

struct DFC_NODE {
    static constexpr std::uint16_t fcp_target = 0x40;

    std::uint16_t flags;
    std::uint8_t unused_head[6];
    std::array<std::uint8_t, 8> portName;
    std::uint8_t unused_tail[12];
};
static_assert(sizeof(DFC_NODE) == 28 && offsetof(DFC_NODE, portName) == 8);

// A QoS configuration is a 32-bit count, then that many entries.
inline constexpr std::size_t DFC_QOS_ENTRY_SIZE = 36;

extern "C" {

std::uint32_t DFC_GetPCIIds(std::uint32_t board, DFC_PCI_IDS* ids);
std::uint32_t ReadPciCfg(std::uint32_t board, void* buffer, std::uint32_t offset,
                         std::uint32_t length);
// Returns the number of nodes that the board knows; at most `room` of them are stored.
std::uint32_t GetNodeInfo(std::uint32_t board, DFC_NODE* nodes, std::uint32_t room);

// The command and the response are in the byte order of the wire.
std::uint32_t SendFcpCmd(std::uint32_t board, const std::uint64_t* portWWN, const void* command,
                         std::uint32_t commandLength, void* data, std::uint32_t* dataLength,
                         void* response, std::uint32_t* responseLength);
std::uint32_t SendFcpCmdEx(std::uint32_t board, const std::uint64_t* portWWN, const void* command,
                           std::uint32_t commandLength, void* data, std::uint32_t* dataLength,
                           void* response, std::uint32_t* responseLength, int extra);

std::uint32_t DFC_QoSGetGlobalFlag(std::uint32_t board, std::uint32_t* flag);
std::uint32_t DFC_QoSSetGlobalFlag(std::uint32_t board, std::uint32_t flag);
std::uint32_t DFC_QoSGetConfig(std::uint32_t board, void* configuration);
std::uint32_t DFC_QoSSetConfig(std::uint32_t board, const void* configuration);
}
