#include "qvrSe/data_access/nvme_admin.h"

#include "common/util/clock.h"

#include <cerrno>

namespace {

enum Opcode : std::uint8_t {
    NVM_ADMIN_CMD_GET_LOG_PAGE = 0x02,
    NVM_ADMIN_CMD_IDENTIFY = 0x06,
    NVM_ADMIN_CMD_GET_FEATURES = 0x0A,
    NVM_ADMIN_CMD_FIRMWARE_ACTIVATE = 0x10,
    NVM_ADMIN_CMD_FIRMWARE_DOWNLOAD = 0x11,
    NVM_ADMIN_CMD_FORMAT_NVM = 0x80,
    IDT_SYSTEM_CONFIG = 0xC1,
};

constexpr std::uint32_t IDT_DELETE_NAMESPACE = 2;
constexpr std::uint32_t IDT_CREATE_NAMESPACE = 3;

constexpr std::uint32_t all_namespaces = 0xFFFFFFFF;
constexpr std::size_t dword = 4;

usr_io command(Opcode opcode, std::uint32_t ns, std::chrono::microseconds timeout = 2s)
{
    usr_io block{};
    block.cmd.opcode = opcode;
    block.cmd.namespace_id = ns;
    block.timeoutUs = timeout.count();
    return block;
}

// Commands that change a namespace name it to the driver as well.
usr_io namespace_command(Opcode opcode, std::uint32_t ns, std::chrono::microseconds timeout = 2s)
{
    usr_io block = command(opcode, ns, timeout);
    block.namespace_selector = ns;
    return block;
}

void attach(usr_io& block, Bytes& buffer)
{
    block.addr = reinterpret_cast<std::uintptr_t>(buffer.data());
    block.length = buffer.size();
}

std::optional<Bytes> fetch(const nvme_handle& handle, usr_io block, std::size_t size)
{
    Bytes data(size);
    attach(block, data);
    block.direction = usr_io::from_device;
    if (Nvme_AdminPassthru(handle, block) != 0)
        return std::nullopt;
    return data;
}

} // namespace

std::optional<Bytes> Nvme_Identify(const nvme_handle& handle, std::optional<std::uint32_t> ns)
{
    constexpr std::size_t structure_size = 4096;
    constexpr std::uint32_t cns_namespace = 0;
    constexpr std::uint32_t cns_controller = 1;

    usr_io block = command(NVM_ADMIN_CMD_IDENTIFY, ns.value_or(0));
    block.cmd.dword10 = ns ? cns_namespace : cns_controller;
    block.namespace_selector = 0xFF;
    return fetch(handle, block, structure_size);
}

std::optional<Bytes> Nvme_GetHealthLog(const nvme_handle& handle)
{
    constexpr std::uint32_t health_page = 0x02;
    constexpr std::uint32_t page_size = 512;

    usr_io block = command(NVM_ADMIN_CMD_GET_LOG_PAGE, all_namespaces);
    block.cmd.dword10 = (page_size / dword - 1) << 16 | health_page;
    return fetch(handle, block, page_size);
}

std::optional<std::uint16_t> Nvme_GetTemperatureThreshold(const nvme_handle& handle)
{
    constexpr std::uint32_t temperature_threshold = 0x04;

    usr_io block = command(NVM_ADMIN_CMD_GET_FEATURES, 0);
    block.cmd.dword10 = temperature_threshold;
    block.direction = usr_io::from_device;
    if (Nvme_AdminPassthru(handle, block) != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(block.comp.result);
}

int Nvme_FWDownload(const nvme_handle& handle, ByteView image)
{
    constexpr std::size_t chunk_size = 8192;

    for (std::size_t offset = 0; offset < image.size(); offset += chunk_size) {
        Bytes chunk = bytes::copy(bytes::slice(image, offset, chunk_size));
        const std::size_t dwords = (chunk.size() + dword - 1) / dword;
        chunk.resize(dwords * dword);

        usr_io block = command(NVM_ADMIN_CMD_FIRMWARE_DOWNLOAD, all_namespaces);
        block.cmd.dword10 = dwords - 1;
        block.cmd.dword11 = offset / dword;
        attach(block, chunk);
        if (const int status = Nvme_AdminPassthru(handle, block); status != 0)
            return status;
    }
    return 0;
}

int Nvme_FWActivate(const nvme_handle& handle, unsigned slot, unsigned action)
{
    constexpr int generic_status = 0;
    constexpr int command_specific_status = 1;
    constexpr int requires_reset = 0x0B;

    usr_io block = command(NVM_ADMIN_CMD_FIRMWARE_ACTIVATE, all_namespaces);
    block.cmd.dword10 = (action & 3) << 3 | (slot & 7);
    block.direction = usr_io::from_device;
    if (Nvme_AdminPassthru(handle, block) != 0)
        return -EIO;

    const int type = block.comp.status_code_type();
    const int code = block.comp.status_code();
    if (type == command_specific_status && code == requires_reset)
        return 1;
    return type == generic_status || code == 0 ? 0 : -EIO;
}

int Nvme_FormatNvm(const nvme_handle& handle, const NvmeFormat& format, std::uint32_t ns)
{
    constexpr std::uint32_t not_supported = 0x0BAD0020;

    usr_io block = namespace_command(NVM_ADMIN_CMD_FORMAT_NVM, ns, 4s);
    block.cmd.dword10 =
        format.ses << 9 | format.pil << 8 | format.pi << 5 | format.ms << 4 | format.lbaf;
    const int status = Nvme_AdminPassthru(handle, block);
    if (block.status == not_supported)
        return -EINVAL;
    return status != 0 ? status : block.comp.status_code_type() << 8 | block.comp.status_code();
}

int Nvme_CreateNamespace_IDT(const nvme_handle& handle, std::uint32_t ns, std::uint32_t snu,
                             std::uint32_t nnu)
{
    usr_io block = namespace_command(IDT_SYSTEM_CONFIG, ns);
    block.cmd.dword12 = IDT_CREATE_NAMESPACE;
    block.cmd.dword13 = snu;
    block.cmd.dword14 = nnu;
    return Nvme_AdminPassthru(handle, block);
}

int Nvme_DeleteNamespace_IDT(const nvme_handle& handle, std::uint32_t ns)
{
    usr_io block = namespace_command(IDT_SYSTEM_CONFIG, ns);
    block.cmd.dword12 = IDT_DELETE_NAMESPACE;
    return Nvme_AdminPassthru(handle, block);
}
