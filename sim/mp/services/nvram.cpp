// IPMI over the channel, with its one command: access to the variables in /sim/mp/nvram. Reads
// that are to fail are counted in /sim/mp/nvram-faults.
#include "sim/common/state.h"
#include "sim/mp/channel.h"

namespace sim {
namespace {

constexpr unsigned ipmi_service = 1;
constexpr unsigned oem_function = 0x36;
constexpr unsigned nvram_access = 0x02;

enum Subtype : unsigned { read_variable = 4, write_variable = 5 };
enum Status : unsigned { success = 0, no_such_variable = 0x88 };
// These tell whether the command was carried out. A read of a missing variable completes, and its
// failure stands in the status.
enum Completion : unsigned {
    completed = 0,
    busy = 0xC0,
    invalid_command = 0xC1,
    invalid_length = 0xC7
};

// Fills in the reply's data: subtype at 11, status at 12, size at 13, value at 15.
Completion access_variable(const Packet& request, Packet& reply)
{
    const unsigned subtype = request.u8(10);
    const std::size_t size = request.u16(11);
    const std::string name = request.text(13);
    // The value follows the name's NUL: for the name "Abc" it starts at 13 + 3 + 1 = 17.
    const std::size_t value_offset = 13 + name.size() + 1;
    const std::string path = "/sim/mp/nvram/" + name;

    if (subtype != read_variable && subtype != write_variable)
        return invalid_command;
    // The packet must have exactly the length that it states. A write of 4 bytes to "Abc" has 21
    // bytes; a read ends at 17, whatever its size field says.
    if (request.u16(0) != request.bytes.size() ||
        request.bytes.size() != value_offset + (subtype == write_variable ? size : 0))
        return invalid_length;
    // Asked after the checks, so that a malformed read does not use up a fault meant for a proper
    // one.
    if (subtype == read_variable && State("/sim/mp/nvram-faults").count_down(name))
        return busy;

    reply.put8(11, subtype).put8(12, success).put16(13, 0);
    if (subtype == write_variable)
        replace_file(path, request.slice(value_offset));
    else if (const auto value = read_file(path))
        reply.put16(13, value->size()).put(15, *value);
    else
        reply.put8(12, no_such_variable);
    return completed;
}

bool receive(Channel& channel, const Packet& request)
{
    if (request.svc() != ipmi_service || request.cmdno() != 0)
        return false;

    // The function is in the upper six bits: 0x36 arrives as 0xD8, and the reply has the next
    // function, 0x37, as 0xDC.
    const unsigned function = request.u8(8) >> 2;
    const unsigned command = request.u8(9);
    // Just long enough for the completion code at 10. A command that fails stays at this length.
    Packet reply = Packet::with_header(11, request.seqno(), reply_bit, ipmi_service);
    reply.put8(8, (function + 1) << 2).put8(9, command);

    const bool known = function == oem_function && command == nvram_access;
    const Completion completion = known ? access_variable(request, reply) : invalid_command;
    // The length goes in last, when the value has been added.
    channel.reply(reply.put8(10, completion).put16(0, reply.bytes.size()));
    return true;
}

const Service service(receive);

} // namespace
} // namespace sim
