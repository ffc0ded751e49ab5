#include "qvrSe/data_access/nvme_driver.h"

#include "common/util/bytes.h"

namespace {

using Direction = vmk_MgmtParmType;

constexpr std::uint32_t interface_version = 0x01000000;
constexpr std::size_t max_adapters = 64;

constexpr std::uint32_t NVME_MGMT_GLOBAL_CB_LISTADAPTERS = 16;
constexpr std::uint32_t NVME_MGMT_CB_SMART = 16;
constexpr std::uint32_t NVME_MGMT_CB_IOCTL = 17;
constexpr std::uint32_t NVME_IOCTL_ADMIN_CMD = 1;

// Each of the driver's callbacks takes a 32-bit number and a block.
constexpr vmk_MgmtCallbackInfo callback(std::uint32_t id, Direction number, Direction block,
                                        std::uint32_t block_size)
{
    return {id, vmk_MgmtCallbackLocation::kernel,    true,
            2,  {sizeof(std::uint32_t), block_size}, {number, block}};
}

constexpr vmk_MgmtCallbackInfo globalCallbacks[] = {
    callback(NVME_MGMT_GLOBAL_CB_LISTADAPTERS, Direction::out, Direction::out,
             sizeof(nvmeAdapterInfo) * max_adapters),
};

constexpr vmk_MgmtCallbackInfo nvmeCallbacks[] = {
    callback(NVME_MGMT_CB_SMART, Direction::in, Direction::out, 208),
    callback(NVME_MGMT_CB_IOCTL, Direction::in, Direction::in_out, sizeof(usr_io)),
};

nvme_handle open_interface(std::string_view name, std::span<const vmk_MgmtCallbackInfo> callbacks)
{
    vmk_MgmtApiSignature signature{interface_version,
                                   {},
                                   "VMware",
                                   static_cast<std::uint32_t>(callbacks.size()),
                                   callbacks.data()};
    bytes::store(signature.name, name);

    vmk_MgmtUserHandle handle = nullptr;
    const bool opened = vmk_MgmtUserInit(&signature, 0, &handle) == 0;
    return {opened ? handle : nullptr, vmk_MgmtUserDestroy};
}

int invoke(const nvme_handle& handle, std::uint32_t callback_id, std::uint32_t& number, void* block)
{
    return vmk_MgmtUserCallbackInvokeInt(handle.get(), 0, callback_id, 2, &number, block);
}

} // namespace

std::optional<std::vector<nvmeAdapterInfo>> Nvme_GetAdapterList()
{
    const nvme_handle global = open_interface("nvmeMgmt", globalCallbacks);
    std::uint32_t count = 0;
    std::vector<nvmeAdapterInfo> adapters(max_adapters);
    if (!global || invoke(global, NVME_MGMT_GLOBAL_CB_LISTADAPTERS, count, adapters.data()) != 0)
        return std::nullopt;
    adapters.resize(std::min<std::size_t>(count, max_adapters));
    return adapters;
}

nvme_handle Nvme_Open(std::span<const nvmeAdapterInfo> adapters, std::string_view name)
{
    for (const nvmeAdapterInfo& adapter : adapters)
        if (bytes::text(adapter.name) == name)
            return open_interface(bytes::text(adapter.signature), nvmeCallbacks);
    return {nullptr, vmk_MgmtUserDestroy};
}

int Nvme_Ioctl(const nvme_handle& handle, std::uint32_t command, usr_io& block)
{
    return invoke(handle, NVME_MGMT_CB_IOCTL, command, &block);
}

int Nvme_AdminPassthru_error(const nvme_handle& handle, usr_io& block)
{
    return Nvme_Ioctl(handle, NVME_IOCTL_ADMIN_CMD, block);
}

int Nvme_AdminPassthru(const nvme_handle& handle, usr_io& block)
{
    const int status = Nvme_AdminPassthru_error(handle, block);
    return status != 0 ? status : static_cast<int>(block.status);
}
