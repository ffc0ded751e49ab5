// The health log. It knows nothing of any writer's records but what their descriptors say, and
// decodes them with that into /sim/mp/health-log. Its switches are in /sim/mp/health.
#include "sim/common/state.h"
#include "sim/mp/channel.h"
#include "sim/mp/command.h"

#include <map>
#include <utility>

namespace sim {
namespace {

using std::to_string;

constexpr const char* switches = "/sim/mp/health";

constexpr unsigned health_log_service = 0x11;
// The exact size of a request, except for the allocation of a class, and of each reply.
constexpr std::size_t packet_size = 1008;
constexpr std::size_t allocation_size = 52;
constexpr std::size_t descriptor_size = 96;
// Classes are numbered upwards from here, so a class's number less 64 is its place in the order of
// allocation.
constexpr unsigned first_class = 64;
constexpr unsigned array_flag = 0x08000000;
constexpr unsigned cleared_bit = 0x8000;
constexpr unsigned text_type = 1;

enum Type : unsigned { blackbox = 2, control = 3 };
enum Blackbox : unsigned {
    enrol = 1,
    withdraw = 2,
    set_details = 3,
    describe = 4,
    log_blob = 6,
    log_array = 7,
    allocate = 13,
};
enum Control : unsigned { get_info = 7, get_status = 11, is_supported = 13 };
// `supported` has the same value as `refused`. In the answer to is_supported, 1 means yes and 0
// means no.
enum Code : unsigned { success = 0, refused = 1, invalid_handle = 5, supported = 1 };

// `size` is that of one element, and `count` matters for arrays alone. `code` is the event code of
// the records to come; it stays 0 until a set_details request changes it.
struct Feeder {
    unsigned record_class;
    bool array;
    std::size_t size;
    std::size_t count;
    unsigned code = 0;
};

// `width` counts bytes and is used for numbers; a text ends at its NUL.
struct Field {
    std::string name;
    unsigned type;
    std::size_t width;
};

// The fields are in the order in which their values stand in a record, and a field's index is its
// position here.
struct Kind {
    std::string name;
    std::vector<Field> fields;
};

// What writers have told the log since the last reset. Feeders and kinds refer to a class by its
// number.
struct Memory {
    std::map<std::string, unsigned> classes;
    std::map<unsigned, Feeder> feeders;
    std::map<std::pair<unsigned, unsigned>, Kind> kinds; // by class and code
    bool cleared = false;
} memory;

// Not forgotten in a reset, so that a stale handle never names a new feeder.
unsigned last_handle = 0;

void note(const std::string& line)
{
    append_line("/sim/mp/health-log", line);
}

// Logs the reason and hands back the code, so that a caller can refuse in one statement.
Code refuse(const std::string& why, Code code = refused)
{
    note("refused: " + why);
    return code;
}

// A known name keeps its number, since try_emplace leaves an existing entry alone. The first name
// gets 64 and the second 65; asking for the first again gives 64. Classes are not removed singly,
// so the map's size yields an unused number.
unsigned allocate_class(const std::string& name)
{
    const unsigned next = first_class + memory.classes.size();
    const unsigned number = memory.classes.try_emplace(name, next).first->second;
    note("class " + name + ": " + to_string(number));
    return number;
}

Code enrol_feeder(const Packet& request, Packet& reply)
{
    const Feeder feeder{request.u32(48), (request.u32(52) & array_flag) != 0, request.u32(56),
                        request.u32(60)};
    // The subtraction is unsigned, so one comparison covers both ends. With two classes, 64 and 65
    // give 0 and 1 and pass; 66 gives 2 and fails, and 10 wraps round to a huge number and fails
    // too.
    if (feeder.record_class - first_class >= memory.classes.size())
        return refuse("unknown class");
    // Counted up before use: the first handle is 1, and 0 does not name a feeder.
    memory.feeders[++last_handle] = feeder;
    reply.put32(12, last_handle);
    note("feeder " + to_string(last_handle) + ": " + request.text(16, 32) + ", " +
         (feeder.array ? to_string(feeder.count) + " x " : "") + to_string(feeder.size) + " bytes");
    return success;
}

// Takes in the description of a code or of one of its fields. A writer sends the code first and
// then its fields by ascending index, because a code's descriptor discards the fields known so
// far.
Code learn_descriptor(const Feeder& feeder, const Packet& request)
{
    const Packet descriptor{request.slice(28, descriptor_size)};
    // The kind of descriptor is stated twice, in the request and in the descriptor's first byte,
    // and the two must agree.
    const bool is_code = request.u32(20) == 2 && descriptor.u8(0) == 0x84;
    const bool is_field = request.u32(20) == 3 && descriptor.u8(0) == 0x8C;
    if (!(is_code || is_field) || request.u32(24) != descriptor_size ||
        descriptor.u8(1) != feeder.record_class)
        return refuse("malformed descriptor");

    const std::string name = descriptor.text(8);
    Kind& kind = memory.kinds[{feeder.record_class, descriptor.u8(2)}];
    // A field is accepted if its index equals the number of fields known: after two fields, the
    // next must have index 2. The upper half of byte 4 is its type, so 0x12 there means type 1, a
    // text.
    if (is_code)
        kind = {name, {}};
    else if (descriptor.u8(3) == kind.fields.size())
        kind.fields.push_back({name, descriptor.u8(4) >> 4, descriptor.u8(5)});
    else
        return refuse("field out of order");

    // The bytes are data type and severity, data format, and visibility.
    note((is_code ? "code " : "field ") + to_string(descriptor.u8(2)) +
         (is_code ? "" : "." + to_string(descriptor.u8(3))) + ": " + name + " [" +
         to_hex(descriptor.slice(4, 3), " ") + "]");
    return success;
}

// Removes the text and its NUL from the front, so that the next value starts at offset 0. Erasing
// stops at the end of the data if the NUL is missing.
std::string take_text(Packet& data)
{
    const std::string text = data.text(0);
    data.bytes.erase(0, text.size() + 1);
    return '"' + text + '"';
}

// Removes a number of `width` bytes from the front. If fewer are left, it takes none of them.
std::string take_number(Packet& data, std::size_t width)
{
    if (data.bytes.size() < width)
        return "(missing)";
    const Packet number{data.slice(0, width)};
    data.bytes.erase(0, width);
    // The low word comes first: words 5 and 1 make 4294967301. For a narrower number this relies
    // on u32 giving 0 for bytes beyond the end.
    return to_string(std::uint64_t{number.u32(4)} << 32 | number.u32(0));
}

// Texts beyond the described fields are shown without a name.
std::string decode(const Kind& kind, Packet data)
{
    // `data` is this function's own copy, and the take functions consume it field by field. What
    // remains afterwards is read as texts until an empty one or the end.
    std::string line;
    for (const Field& field : kind.fields)
        line += ", " + field.name + "=" +
                (field.type == text_type ? take_text(data) : take_number(data, field.width));
    while (data.u8(0) != 0)
        line += ", " + take_text(data);
    return line;
}

Code log_record(const Feeder& feeder, const Packet& request)
{
    const Packet data{request.slice(32, request.u32(20))};
    const std::size_t room = feeder.array ? feeder.size * feeder.count : feeder.size;
    // An array feeder takes log_array requests and a plain one log_blob; the wrong pairing is
    // refused, as is a record larger than the feeder's room. An array of 3 elements of 16 bytes
    // has room for 48.
    if (feeder.array != (request.u32(12) == log_array) || request.u32(20) > room)
        return refuse("record does not fit its feeder");
    State faults(switches);
    // The counter for one code is asked only when the general one has not refused the record
    // already.
    if (faults.count_down("refused_records") ||
        faults.count_down("refused_records_of_code_" + to_string(feeder.code)))
        return refuse("record " + to_string(feeder.code));

    // A record without a description is not an error: its bytes are logged in hex and the writer
    // is told of success.
    const auto kind = memory.kinds.find({feeder.record_class, feeder.code});
    if (kind == memory.kinds.end()) {
        note("record " + to_string(feeder.code) + ", undescribed: " + to_hex(data.bytes));
        return success;
    }
    std::string line = "record " + kind->second.name;
    // Decodes each element afresh from the first field: 48 bytes in elements of 16 are read at 0,
    // 16 and 32. An element size of 0 leaves no room for data, so the loop does not start and
    // cannot stall.
    for (std::size_t offset = 0; offset < data.bytes.size(); offset += feeder.size)
        line += decode(kind->second, {data.slice(offset, feeder.size)});
    note(line);
    return success;
}

// Serves the requests that name a feeder. The handle is checked before the subtype, so an unknown
// request with a stale handle is answered with invalid_handle.
Code serve_feeder(const Packet& request)
{
    constexpr unsigned modify_code = 2;
    const unsigned handle = request.u32(16);
    if (!memory.feeders.contains(handle))
        return refuse("invalid handle", invalid_handle);

    // Refers into the map, so it must not be used after withdraw has erased the entry.
    Feeder& feeder = memory.feeders[handle];
    switch (request.u32(12)) {
    case withdraw:
        memory.feeders.erase(handle);
        note("feeder " + to_string(handle) + " gone");
        return success;
    case set_details:
        // Without this flag the feeder keeps its code: flags of 3 change it, flags of 1 do not.
        if (request.u32(20) & modify_code)
            feeder.code = request.u32(28);
        return success;
    case describe:
        return learn_descriptor(feeder, request);
    case log_blob:
    case log_array:
        return log_record(feeder, request);
    default:
        return refuse("unknown request");
    }
}

Code serve_control(const Packet& request, Packet& reply)
{
    const State state(switches);
    switch (request.u32(12)) {
    case is_supported:
        return state.number("present") ? supported : success;
    case get_info:
        reply.put32(28, state.number("sw_disable")).put32(32, state.number("hw_disable"));
        return success;
    case get_status:
        // A writer learns here that its feeder is gone, as after drop-feeders.
        if (!memory.feeders.contains(request.u32(16)))
            return invalid_handle;
        // The exchange reports a clearing once: the first feeder to ask gets the bit, and later
        // ones get 0 until the log is cleared again.
        reply.put32(12, std::exchange(memory.cleared, false) ? cleared_bit : 0);
        return success;
    default:
        return refuse("unknown query");
    }
}

unsigned serve(const Packet& request, Packet& reply)
{
    const unsigned type = request.u32(8);
    const unsigned subtype = request.u32(12);
    // Comes before the size check, which the 52 bytes of an allocation would fail. The class
    // number travels where other replies have their code; a wrong size gives 0xFFFFFFFF.
    if (type == blackbox && subtype == allocate)
        return request.bytes.size() == allocation_size ? allocate_class(request.text(20, 32)) : -1;
    if (request.bytes.size() != packet_size || (type != blackbox && type != control))
        return refuse("malformed request");
    if (type == control)
        return serve_control(request, reply);
    return subtype == enrol ? enrol_feeder(request, reply) : serve_feeder(request);
}

bool receive(Channel& channel, const Packet& request)
{
    if (request.svc() != health_log_service || request.cmdno() != 0)
        return false;
    Packet reply = Packet::with_header(packet_size, request.seqno(), reply_bit, request.svc());
    const unsigned code = serve(request, reply);
    channel.reply(reply.put32(8, code));
    return true;
}

// The second function forgets classes, feeders, descriptions and the cleared flag together.
const Service service(receive, [] { memory = {}; });

// Sets a flag for the next get_status and adds a line to the log file, whose earlier lines stay.
const Command clear("clear-health-log", "clear the health log", [](const Words& /*arguments*/) {
    memory.cleared = true;
    note("cleared");
    return std::string();
});

// Classes and descriptions are kept, so a writer can enrol again under its old class number.
const Command drop("drop-feeders", "make the health log forget its feeders' handles",
                   [](const Words& /*arguments*/) {
                       memory.feeders.clear();
                       return std::string();
                   });

} // namespace
} // namespace sim
