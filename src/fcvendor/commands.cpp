// The entry points that go past the kit, to libdfc.so: quality of service and SCSI commands.
#include "common/util/bytes.h"
#include "fcvendor/board.h"
#include "platform/dfc.h"
#include "platform/qvrfc.h"

namespace {

void fill_unused_fields(std::uint8_t* configuration)
{
    constexpr std::uint8_t unused = 0xFF;
    const auto count = bytes::read<std::uint32_t>({configuration, sizeof(std::uint32_t)});
    std::uint8_t* entry = configuration + sizeof count;
    for (std::uint32_t i = 0; i < count; ++i, entry += DFC_QOS_ENTRY_SIZE) {
        std::fill(entry + 16, entry + 32, unused);
        std::fill(entry + 33, entry + DFC_QOS_ENTRY_SIZE, unused);
    }
}

QVRFC_FCP_COMMAND to_wire(QVRFC_FCP_COMMAND command)
{
    SwapInteger(command.FCP_LUN[0]);
    SwapInteger(command.FCP_DL);
    return command;
}

void from_wire(QVRFC_FCP_RESPONSE& response)
{
    for (HBA_UINT32* word : {&response.reserved[0], &response.reserved[1], &response.residual,
                             &response.senseLength, &response.responseLength})
        SwapInteger(*word);

    // On the wire the sense data moves up when there is no response information; for the caller it
    // has a fixed place.
    if (response.responseLength == 0 && response.senseLength != 0) {
        auto& tail = response.infoAndSense;
        std::shift_right(tail.begin(), tail.end(), QVRFC_FCP_RESPONSE::info_size);
        std::fill_n(tail.begin(), QVRFC_FCP_RESPONSE::info_size, 0);
    }
}

HBA_STATUS send_scsi_command(auto send, HBA_HANDLE handle, HBA_UINT64 portWWN,
                             const QVRFC_FCP_COMMAND* command, void* data, HBA_UINT32* dataLength,
                             QVRFC_FCP_RESPONSE* response, auto... extra)
{
    return with_board(handle, [&](HBA_UINT32 board) {
        const QVRFC_FCP_COMMAND wire = to_wire(*command);
        HBA_UINT32 room = sizeof *response;
        const HBA_STATUS status =
            send(board, &portWWN, &wire, sizeof wire, data, dataLength, response, &room, extra...);
        from_wire(*response);
        return status;
    });
}

} // namespace

HBA_STATUS QVRFC_QoSGetGlobalFlag(HBA_HANDLE handle, HBA_UINT32* flag)
{
    return with_board(handle, [&](HBA_UINT32 board) { return DFC_QoSGetGlobalFlag(board, flag); });
}

HBA_STATUS QVRFC_QoSSetGlobalFlag(HBA_HANDLE handle, HBA_UINT32 flag)
{
    return with_board(handle, [&](HBA_UINT32 board) { return DFC_QoSSetGlobalFlag(board, flag); });
}

HBA_STATUS QVRFC_QoSGetConfig(HBA_HANDLE handle, void* configuration)
{
    return with_board(handle,
                      [&](HBA_UINT32 board) { return DFC_QoSGetConfig(board, configuration); });
}

HBA_STATUS QVRFC_QoSSetConfig(HBA_HANDLE handle, void* configuration)
{
    return with_board(handle, [&](HBA_UINT32 board) {
        fill_unused_fields(static_cast<std::uint8_t*>(configuration));
        return DFC_QoSSetConfig(board, configuration);
    });
}

HBA_STATUS QVRFC_SendScsiCommand(HBA_HANDLE handle, HBA_UINT64 portWWN,
                                 const QVRFC_FCP_COMMAND* command, void* data,
                                 HBA_UINT32* dataLength, QVRFC_FCP_RESPONSE* response)
{
    return send_scsi_command(SendFcpCmd, handle, portWWN, command, data, dataLength, response);
}

HBA_STATUS QVRFC_SendScsiCommandEx(HBA_HANDLE handle, HBA_UINT64 portWWN,
                                   const QVRFC_FCP_COMMAND* command, void* data,
                                   HBA_UINT32* dataLength, QVRFC_FCP_RESPONSE* response, int extra)
{
    return send_scsi_command(SendFcpCmdEx, handle, portWWN, command, data, dataLength, response,
                             extra);
}
