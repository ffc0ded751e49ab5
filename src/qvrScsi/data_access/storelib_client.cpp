#include "qvrScsi/data_access/storelib_client.h"

#include "common/util/library.h"
#include "common/util/process.h"
#include "common/util/text.h"

#include <cinttypes>

namespace {

constexpr const char* sas_process_name = "yvkd-sas";
constexpr const char* library_path = "/opt/yvk/libstorelib.so";

// In place of a controller, for the commands to the library itself.
constexpr int library_wide = -1;

struct State {
    Library dllInstanceMR;
    decltype(&ProcessLibCommand) pfnProcessLibCommand = nullptr;
    SL_CTRL_LIST_T gCtrlList{};
} library;

struct Command {
    std::uint8_t cmdType = 0;
    std::uint8_t cmd = 0;
    int ctrl = library_wide;
    std::uint16_t deviceId = 0;
};

std::uint32_t ProcessLibCommandCall(const Command& command, void* data, std::uint32_t size)
{
    SL_LIB_CMD_PARAM_T request{};
    request.cmdType = command.cmdType;
    request.cmd = command.cmd;
    if (command.ctrl != library_wide)
        request.ctrlId = library.gCtrlList.ctrlId[command.ctrl];
    request.pdRef.deviceId = command.deviceId;
    request.dataSize = size;
    request.pData = data;
    return library.pfnProcessLibCommand(&request);
}

template <class Reply>
std::optional<Reply> ask(const Command& command)
{
    Reply reply{};
    if (ProcessLibCommandCall(command, &reply, sizeof reply) != SL_SUCCESS)
        return std::nullopt;
    return reply;
}

bool SendDCMDPassThru(int ctrl, std::uint32_t opCode, std::uint8_t mailbox, void* reply,
                      std::uint32_t size)
{
    SL_DCMD_INPUT_T dcmd{};
    dcmd.dataTransferLength = size;
    dcmd.opCode = opCode;
    dcmd.flags = SL_DIR_READ;
    dcmd.mbox.b[0] = mailbox;
    dcmd.pData = reply;
    return ProcessLibCommandCall({SL_PASSTHRU_CMD_TYPE, SL_DCMD_PASSTHRU, ctrl}, &dcmd,
                                 sizeof dcmd) == SL_SUCCESS;
}

// The entries that a reply says it has filled, as far as it has room for them.
template <class Entry, std::size_t room>
std::span<const Entry> filled(const Entry (&entries)[room], std::size_t count)
{
    return {entries, std::min(count, room)};
}

} // namespace

std::uint32_t initStorLib()
{
    set_process_name(sas_process_name);
    library = {.dllInstanceMR = Library::open(library_path)};
    if (!library.dllInstanceMR)
        return storelib_not_loaded;

    library.pfnProcessLibCommand =
        library.dllInstanceMR.find<decltype(ProcessLibCommand)>("ProcessLibCommand");
    if (!library.pfnProcessLibCommand)
        return storelib_not_loaded;
    return ProcessLibCommandCall({SL_SYSTEM_CMD_TYPE, SL_INIT_LIB}, &library.gCtrlList,
                                 sizeof library.gCtrlList);
}

void deinitStoreLib()
{
    if (library.pfnProcessLibCommand)
        ProcessLibCommandCall({SL_SYSTEM_CMD_TYPE, SL_EXIT_LIB}, nullptr, 0);
    library = {};
}

int storelib_controller_count()
{
    return static_cast<int>(filled(library.gCtrlList.ctrlId, library.gCtrlList.count).size());
}

std::optional<MR_CTRL_INFO> GetCtrlInfoFunc(int ctrl)
{
    return ask<MR_CTRL_INFO>({SL_CTRL_CMD_TYPE, SL_GET_CTRL_INFO, ctrl});
}

std::optional<MR_DRV_DRIVER_VERSION> GetDriverVersion(int ctrl)
{
    return ask<MR_DRV_DRIVER_VERSION>({SL_CTRL_CMD_TYPE, SL_GET_DRIVER_VER, ctrl});
}

std::optional<MR_DRV_PCI_INFORMATION> GetPCIInfo(int ctrl)
{
    return ask<MR_DRV_PCI_INFORMATION>({SL_CTRL_CMD_TYPE, SL_GET_PCI_INFO, ctrl});
}

std::optional<std::vector<MR_PD_ADDRESS>> GetPDListFunc(int ctrl)
{
    const auto list = ask<MR_PD_LIST>({SL_CTRL_CMD_TYPE, SL_GET_PD_LIST, ctrl});
    if (!list)
        return std::nullopt;
    const auto addresses = filled(list->addr, list->count);
    return std::vector(addresses.begin(), addresses.end());
}

std::optional<MR_PD_INFO> GetPDInfo(int ctrl, std::uint16_t deviceId)
{
    return ask<MR_PD_INFO>({SL_PD_CMD_TYPE, SL_GET_PD_INFO, ctrl, deviceId});
}

std::uint32_t GetLDOfPD(int ctrl, std::uint16_t deviceId)
{
    const auto users = ask<SL_LD_OF_PD_T>({SL_PD_CMD_TYPE, SL_GET_LD_OF_PD, ctrl, deviceId});
    return users ? users->count : 0;
}

Bytes GetEnclListExt(int ctrl, std::uint32_t size)
{
    constexpr std::uint8_t extended_form = 1;
    Bytes list(size);
    if (!SendDCMDPassThru(ctrl, MR_DCMD_ENCL_GET_LIST, extended_form, list.data(), size))
        return {};
    return list;
}

std::vector<std::string> GetSASConnectorFunc(int ctrl)
{
    MR_SAS_CONNECTORS reply{};
    std::vector<std::string> names;
    if (SendDCMDPassThru(ctrl, MR_DCMD_SAS_CONFIG_GET_CONNECTORS, 0, &reply, sizeof reply))
        for (const auto& connector : filled(reply.connector, reply.count))
            names.push_back(bytes::text(connector.name));
    return names;
}

std::string FormatSASAddr(std::uint64_t sasAddr)
{
    return text::format("%016" PRIx64, sasAddr);
}
