// libvmkmgmt, through which a user program calls a kernel driver's management interface.
#pragma once

#include <cstdint>

extern "C" {

enum class vmk_MgmtCallbackLocation : std::uint32_t { kernel, user };
enum class vmk_MgmtParmType : std::uint32_t { in, out, in_out };

struct vmk_MgmtCallbackInfo {
    static constexpr int max_parameters = 4;

    std::uint32_t callbackId;
    vmk_MgmtCallbackLocation location;
    bool synchronous;
    std::uint8_t numParms;
    std::uint32_t parmSizes[max_parameters];
    vmk_MgmtParmType parmTypes[max_parameters];
};

// Names an interface, and repeats what the caller takes its callbacks to be.
struct vmk_MgmtApiSignature {
    std::uint32_t version;
    char name[32];
    char vendor[32];
    std::uint32_t numCallbacks;
    const vmk_MgmtCallbackInfo* callbacks;
};

struct vmk_MgmtUserSession;
using vmk_MgmtUserHandle = vmk_MgmtUserSession*;

// All three return 0 on success.
int vmk_MgmtUserInit(const vmk_MgmtApiSignature* signature, std::uint64_t cookie,
                     vmk_MgmtUserHandle* handle);
// Followed by a pointer for each of the callback's parameters.
int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, std::uint64_t instance,
                                  std::uint32_t callbackId, std::uint32_t numParms, ...);
int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle);

} // extern "C"
