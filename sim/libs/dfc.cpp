// libdfc.so: the Fibre Channel boards are the files /sim/fc/board0, board1 and so on.
#include "platform/dfc.h"

#include "sim/common/state.h"
#include "sim/libs/fc_board.h"

#include <cstring>

namespace {

constexpr std::uint32_t ok = 0;
constexpr std::uint32_t failed = 1;

// Every file of a board starts with this path: the bare path holds its keys, and suffixes such as
// ".command" or ".qos" name its other files.
std::string path_of(std::uint32_t board)
{
    return "/sim/fc/board" + std::to_string(board);
}

// The explicit length keeps NUL bytes inside the data, which a plain C string would end at.
std::string raw(const void* data, std::size_t length)
{
    return {static_cast<const char*>(data), length};
}

} // namespace

namespace sim {

bool FcBoard::has(const std::string& key) const
{
    return State(path_of(index)).has(key);
}

std::string FcBoard::text(const std::string& key) const
{
    return State(path_of(index)).text(key);
}

std::uint32_t FcBoard::number(const std::string& key) const
{
    return State(path_of(index)).number(key);
}

// The text is one hexadecimal number. It is written from the last byte backwards, so the most
// significant byte comes first whatever the host's byte order: "1a2b" gives six zero bytes, then
// 1a 2b. Text without hexadecimal digits gives all zeros.
std::array<std::uint8_t, 8> FcBoard::wwn(const std::string& key) const
{
    std::array<std::uint8_t, 8> name{};
    auto value = std::strtoull(text(key).c_str(), nullptr, 16);
    for (auto byte = name.rbegin(); byte != name.rend(); ++byte, value >>= 8)
        *byte = value & 0xFF;
    return name;
}

// The board's key is the call's name with a prefix: fails("open") counts down "fail_open".
bool FcBoard::fails(const std::string& call) const
{
    return State(path_of(index)).count_down("fail_" + call);
}

} // namespace sim

std::uint32_t DFC_GetPCIIds(std::uint32_t board, DFC_PCI_IDS* ids)
{
    if (sim::FcBoard{board}.fails("pci_ids"))
        return failed;
    // The record is filled as six 64-bit words, 48 bytes in all, so `ids` must have room for them.
    // Only the fourth word, at byte 24, carries a value.
    const std::array<std::uint64_t, 6> block{0, 0, 0, sim::FcBoard{board}.number("function")};
    std::memcpy(ids, block.data(), sizeof block);
    return ok;
}

std::uint32_t ReadPciCfg(std::uint32_t board, void* buffer, std::uint32_t offset,
                         std::uint32_t length)
{
    // One read is answered: the four bytes at 0x2C, where a PCI header keeps its subsystem IDs.
    // Any other offset or length fails and leaves the buffer alone.
    const std::uint32_t subsystem = sim::FcBoard{board}.number("subsystem");
    if (offset != 0x2C || length != sizeof subsystem)
        return failed;
    std::memcpy(buffer, &subsystem, length);
    return ok;
}

// Returns how many nodes there are, not how many were stored: with three nodes and room for two,
// two are filled and the result is 3. A caller can thus pass no room to learn the count. The nodes
// must be numbered without a gap, as the first missing name ends the search.
std::uint32_t GetNodeInfo(std::uint32_t board, DFC_NODE* nodes, std::uint32_t room)
{
    const sim::FcBoard hardware{board};
    for (std::uint32_t count = 0;; ++count) {
        const std::string node = "node" + std::to_string(count);
        if (!hardware.has(node + "_name"))
            return count;
        if (count < room) {
            nodes[count].flags = hardware.number(node + "_flags");
            nodes[count].portName = hardware.wwn(node + "_name");
        }
    }
}

// Leaves the target's name and the command in boardN.command, and answers with boardN.response.
std::uint32_t SendFcpCmd(std::uint32_t board, const std::uint64_t* portWWN, const void* command,
                         std::uint32_t commandLength, void*, std::uint32_t*, void* response,
                         std::uint32_t* responseLength)
{
    // Written before the response is looked for, so the command can be inspected even when the
    // call fails.
    sim::replace_file(path_of(board) + ".command",
                      raw(portWWN, sizeof *portWWN) + raw(command, commandLength));
    // `responseLength` is the room on entry and the number of bytes copied on return. A longer
    // response is cut, and without a response file the length stays as it was.
    const auto answer = sim::read_file(path_of(board) + ".response");
    if (!answer)
        return failed;
    *responseLength = answer->copy(static_cast<char*>(response), *responseLength);
    return ok;
}

std::uint32_t SendFcpCmdEx(std::uint32_t board, const std::uint64_t* portWWN, const void* command,
                           std::uint32_t commandLength, void* data, std::uint32_t* dataLength,
                           void* response, std::uint32_t* responseLength, int extra)
{
    // The extra argument is left in a file of its own; the rest is the plain call, which ignores
    // the data buffer and its length.
    sim::replace_file(path_of(board) + ".extra", std::to_string(extra));
    return SendFcpCmd(board, portWWN, command, commandLength, data, dataLength, response,
                      responseLength);
}

std::uint32_t DFC_QoSGetGlobalFlag(std::uint32_t board, std::uint32_t* flag)
{
    *flag = sim::FcBoard{board}.number("qos_flag");
    return ok;
}

std::uint32_t DFC_QoSSetGlobalFlag(std::uint32_t board, std::uint32_t flag)
{
    // The same key that DFC_QoSGetGlobalFlag() reads, so a flag set here is seen there.
    return sim::State(path_of(board)).set("qos_flag", std::to_string(flag)) ? ok : failed;
}

std::uint32_t DFC_QoSGetConfig(std::uint32_t board, void* configuration)
{
    // A board that was never configured answers with four zero bytes, which is a count of 0 and no
    // entries. The caller's buffer has to hold all that is stored, since it passes no size.
    const std::string stored =
        sim::read_file(path_of(board) + ".qos").value_or(std::string(4, '\0'));
    stored.copy(static_cast<char*>(configuration), stored.size());
    return ok;
}

std::uint32_t DFC_QoSSetConfig(std::uint32_t board, const void* configuration)
{
    // The configuration starts with its number of entries, from which its length follows: a count
    // of 3 means 4 bytes and three entries. The count is copied out because the pointer has no
    // type to promise alignment.
    std::uint32_t count = 0;
    std::memcpy(&count, configuration, sizeof count);
    const std::string stored = raw(configuration, sizeof count + count * DFC_QOS_ENTRY_SIZE);
    return sim::replace_file(path_of(board) + ".qos", stored) ? ok : failed;
}
