// The HBA API kit that is linked into fcvendorlib. A handle is its board's index plus one.
#include "platform/fc_kit.h"

#include "sim/libs/fc_board.h"

#include <map>

namespace {

using sim::FcBoard;

// Found by EMULEX_InitLibrary(); until that has run there are no adapters to name or open.
HBA_UINT32 board_count = 0;
// Keyed by the board's index, not by its handle. An entry exists exactly as long as the board is
// open.
std::map<HBA_UINT32, EMULEX_BOARD> open_boards;

// Like a real adapter's, a text that fills its field has no NUL.
template <std::size_t N>
void store(char (&field)[N], const std::string& text)
{
    // A shorter text is not padded here. It ends in a NUL only because the caller has zeroed the
    // record beforehand.
    text.copy(field, N);
}

// `port` is the start of the port's keys: "port0", or "node0" for a discovered one.
HBA_STATUS read_port(HBA_HANDLE handle, const std::string& port, HBA_PORTATTRIBUTES& attributes)
{
    FcBoard board{};
    if (const HBA_STATUS status = EMULEX_CheckHandle(handle, &board.index))
        return status;
    // Checked before the planned failure, so that asking past the last port does not count it
    // down.
    if (!board.has(port + "_name"))
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    if (board.fails("port"))
        return HBA_STATUS_ERROR;

    // Cleared only now, so every failure above leaves the caller's record untouched.
    attributes = {};
    attributes.PortWWN = board.wwn(port + "_name");
    attributes.PortFcId = board.number(port + "_id");
    attributes.PortState = static_cast<HBA_PORTSTATE>(board.number(port + "_state"));
    // Both type maps get the same value in the same byte: a port is shown with everything it
    // supports active.
    attributes.PortSupportedFc4Types[2] = attributes.PortActiveFc4Types[2] =
        board.number(port + "_types");
    return HBA_STATUS_OK;
}

} // namespace

HBA_UINT32 EMULEX_GetVersion()
{
    return HBA_VERSION;
}

HBA_STATUS EMULEX_InitLibrary()
{
    // Boards must be numbered from 0 without a gap: with board0, board1 and board3 the count is 2.
    board_count = 0;
    while (FcBoard{board_count}.has("name"))
        ++board_count;
    return HBA_STATUS_OK;
}

HBA_STATUS EMULEX_FreeLibrary()
{
    // Closes whatever is still open, so all handles become invalid and the library can be
    // initialised afresh.
    board_count = 0;
    open_boards.clear();
    return HBA_STATUS_OK;
}

HBA_UINT32 EMULEX_GetNumberOfAdapters()
{
    return board_count;
}

HBA_STATUS EMULEX_GetAdapterName(HBA_UINT32 index, char* name)
{
    if (index >= board_count)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    // copy() returns how many characters it took, at most the size less one, and that is where the
    // NUL belongs. The caller's buffer must have HBA_ADAPTER_NAME_SIZE bytes.
    name[FcBoard{index}.text("name").copy(name, HBA_ADAPTER_NAME_SIZE - 1)] = '\0';
    return HBA_STATUS_OK;
}

// A board that is open already does not open again, so a missing close shows.
HBA_HANDLE EMULEX_OpenAdapter(char* name)
{
    for (FcBoard board{0}; board.index < board_count; ++board.index) {
        // The order matters: a planned failure is counted down only for a board that has the right
        // name and is not open. The search then goes on, so a second board of the same name may
        // still be opened.
        if (board.text("name") != name || open_boards.contains(board.index) || board.fails("open"))
            continue;
        open_boards[board.index] = {board.number("bus"), board.number("device")};
        // One is added so that 0 is left to mean failure.
        return board.index + 1;
    }
    return 0;
}

void EMULEX_CloseAdapter(HBA_HANDLE handle)
{
    // Closing a handle that is not open does nothing.
    open_boards.erase(handle - 1);
}

// Writes the index even when the handle is invalid, so the status has to be checked before the
// index is used. Handle 0 wraps to the largest index, which is not an open board.
HBA_STATUS EMULEX_CheckHandle(HBA_HANDLE handle, HBA_UINT32* board)
{
    *board = handle - 1;
    return open_boards.contains(*board) ? HBA_STATUS_OK : HBA_STATUS_ERROR_INVALID_HANDLE;
}

// Throws std::out_of_range for a board that is not open. The pointer lasts until that board is
// closed or the library is freed; opening other boards does not move the entry.
const EMULEX_BOARD* EMULEX_GetBoard(HBA_UINT32 board)
{
    return &open_boards.at(board);
}

HBA_STATUS EMULEX_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes)
{
    FcBoard board{};
    if (const HBA_STATUS status = EMULEX_CheckHandle(handle, &board.index))
        return status;
    if (board.fails("attributes"))
        return HBA_STATUS_ERROR;

    *attributes = {};
    // These fields rely on the record having just been cleared, since store() adds no NUL.
    store(attributes->SerialNumber, board.text("serial"));
    store(attributes->DriverName, board.text("driver"));
    store(attributes->DriverVersion, board.text("driver_version"));
    store(attributes->OptionROMVersion, board.text("option_rom"));
    store(attributes->FirmwareVersion, board.text("firmware"));
    attributes->NodeWWN = board.wwn("node_name");
    attributes->NumberOfPorts = board.number("ports");
    return HBA_STATUS_OK;
}

HBA_STATUS EMULEX_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port,
                                           HBA_PORTATTRIBUTES* attributes)
{
    return read_port(handle, "port" + std::to_string(port), *attributes);
}

HBA_STATUS EMULEX_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32, HBA_UINT32 discovered,
                                              HBA_PORTATTRIBUTES* attributes)
{
    // The adapter's port number is ignored: discovered port 2 is read from the keys that start
    // with "node2", whichever port is asked about.
    return read_port(handle, "node" + std::to_string(discovered), *attributes);
}

HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS* entrypoints)
{
    *entrypoints = {};
    // Handlers that are not listed here stay null, from the clearing above.
    entrypoints->GetVersionHandler = EMULEX_GetVersion;
    entrypoints->LoadLibraryHandler = EMULEX_InitLibrary;
    entrypoints->FreeLibraryHandler = EMULEX_FreeLibrary;
    entrypoints->GetNumberOfAdaptersHandler = EMULEX_GetNumberOfAdapters;
    entrypoints->GetAdapterNameHandler = EMULEX_GetAdapterName;
    entrypoints->OpenAdapterHandler = EMULEX_OpenAdapter;
    entrypoints->CloseAdapterHandler = EMULEX_CloseAdapter;
    entrypoints->GetAdapterAttributesHandler = EMULEX_GetAdapterAttributes;
    entrypoints->GetAdapterPortAttributesHandler = EMULEX_GetAdapterPortAttributes;
    entrypoints->GetDiscoveredPortAttributesHandler = EMULEX_GetDiscoveredPortAttributes;
    return HBA_STATUS_OK;
}
