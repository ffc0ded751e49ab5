// The NVMe driver's management interfaces: a global one that lists the adapters, and one for each
// adapter that passes commands through to its controller.
#pragma once

#include "platform/vmkmgmt.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct nvmeAdapterInfo {
    static constexpr std::uint64_t online = 1;

    char name[32];
    char signature[32]; // names the adapter's own interface
    std::uint64_t status;
    std::uint64_t cookie;
};
static_assert(sizeof(nvmeAdapterInfo) == 80);

// The driver's pass-through block.
struct usr_io {
    static constexpr std::uint8_t from_device = 1;

    struct Command {
        std::uint8_t opcode;
        std::uint8_t flags;
        std::uint16_t identifier;
        std::uint32_t namespace_id;
        std::uint32_t set_by_driver[8];
        std::uint32_t dword10, dword11, dword12, dword13, dword14, dword15;
    } cmd;
    struct Completion {
        std::uint32_t result;
        std::uint32_t queue_state[2];
        std::uint16_t identifier;
        std::uint16_t phase_and_status;

        int status_code() const { return phase_and_status >> 1 & 0xFF; }
        int status_code_type() const { return phase_and_status >> 9 & 7; }
    } comp;
    std::uint8_t namespace_selector;
    std::uint8_t direction;
    std::uint16_t reserved;
    std::uint32_t status; // the driver's
    std::uint32_t length;
    std::uint32_t meta_length;
    std::uint64_t timeoutUs;
    std::uint64_t addr;
    std::uint64_t meta_addr;
};
static_assert(sizeof(usr_io) == 120 && offsetof(usr_io, cmd.dword10) == 40 &&
              offsetof(usr_io, comp.phase_and_status) == 78 && offsetof(usr_io, timeoutUs) == 96);

using nvme_handle = std::unique_ptr<vmk_MgmtUserSession, int (*)(vmk_MgmtUserHandle)>;

std::optional<std::vector<nvmeAdapterInfo>> Nvme_GetAdapterList();

// Empty when the list has no such adapter, or its interface does not open.
nvme_handle Nvme_Open(std::span<const nvmeAdapterInfo> adapters, std::string_view name);

// Returns the platform's status, which is 0 also when the command itself has failed.
int Nvme_Ioctl(const nvme_handle& handle, std::uint32_t command, usr_io& block);
int Nvme_AdminPassthru_error(const nvme_handle& handle, usr_io& block);
// Returns the platform's status, or else the driver's.
int Nvme_AdminPassthru(const nvme_handle& handle, usr_io& block);
