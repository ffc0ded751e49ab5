// NVMe admin commands. Each blocks until the controller answers, for two seconds at most (a format:
// four).
#pragma once

#include "common/util/bytes.h"
#include "qvrSe/data_access/nvme_driver.h"

// The queries give nothing when they fail.

// The controller's data structure, or a namespace's.
std::optional<Bytes> Nvme_Identify(const nvme_handle& handle, std::optional<std::uint32_t> ns);
// The SMART / Health Information log page.
std::optional<Bytes> Nvme_GetHealthLog(const nvme_handle& handle);
// The composite temperature's upper threshold, in kelvin.
std::optional<std::uint16_t> Nvme_GetTemperatureThreshold(const nvme_handle& handle);

// The commands that change a disk return 0 on success. The daemon itself sends none of them.

int Nvme_FWDownload(const nvme_handle& handle, ByteView image);
// 1 when the firmware is activated by the next reset; -EIO on failure.
int Nvme_FWActivate(const nvme_handle& handle, unsigned slot, unsigned action);

struct NvmeFormat {
    unsigned ses = 0;  // secure erase settings
    unsigned pil = 0;  // protection information location
    unsigned pi = 0;   // protection information
    unsigned ms = 0;   // metadata settings
    unsigned lbaf = 0; // LBA format
};
// -EINVAL when the driver does not support it; the completion's status as type << 8 | code.
int Nvme_FormatNvm(const nvme_handle& handle, const NvmeFormat& format, std::uint32_t ns);

int Nvme_CreateNamespace_IDT(const nvme_handle& handle, std::uint32_t ns, std::uint32_t snu,
                             std::uint32_t nnu);
int Nvme_DeleteNamespace_IDT(const nvme_handle& handle, std::uint32_t ns);
