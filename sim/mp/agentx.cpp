#include "sim/mp/agentx.h"

#include "sim/common/state.h"
#include "sim/mp/command.h"
#include "sim/mp/events.h"
#include "sim/mp/master.h"

#include <array>
#include <cstdlib>
#include <deque>

namespace sim {
namespace {

constexpr std::size_t header_size = 20;

enum Type : unsigned { open_pdu = 1, close_pdu = 2, register_pdu = 3, notify_pdu = 12 };

constexpr std::array type_names{
    "?",       "Open",    "Close",         "Register",        "Unregister",   "Get",
    "GetNext", "GetBulk", "TestSet",       "CommitSet",       "UndoSet",      "CleanupSet",
    "Notify",  "Ping",    "IndexAllocate", "IndexDeallocate", "AddAgentCaps", "RemoveAgentCaps",
    "Response"};

// In the byte order that the PDU's flags name.
unsigned word_at(const Packet& pdu, std::size_t offset)
{
    constexpr unsigned network_byte_order = 0x10;
    return pdu.u8(2) & network_byte_order ? __builtin_bswap32(pdu.u32(offset)) : pdu.u32(offset);
}

unsigned half_at(const Packet& pdu, std::size_t offset)
{
    constexpr unsigned network_byte_order = 0x10;
    return pdu.u8(2) & network_byte_order ? __builtin_bswap16(pdu.u16(offset)) : pdu.u16(offset);
}

std::string take_oid(const Packet& pdu, std::size_t& offset)
{
    const unsigned count = pdu.u8(offset);
    const unsigned prefix = pdu.u8(offset + 1);
    offset += 4;
    std::string oid = prefix ? "1.3.6.1." + std::to_string(prefix) : "";
    for (unsigned i = 0; i < count; ++i, offset += 4)
        oid.append(oid.empty() ? "" : ".").append(std::to_string(word_at(pdu, offset)));
    return oid;
}

std::string details(const Packet& pdu)
{
    constexpr unsigned has_context = 0x08;
    std::size_t offset = header_size + 4;
    switch (pdu.u8(1)) {
    case open_pdu: {
        const std::string id = take_oid(pdu, offset);
        return " timeout=" + std::to_string(pdu.u8(header_size)) + " id=" + id +
               " description=" + pdu.slice(offset + 4, word_at(pdu, offset));
    }
    case close_pdu:
        return " reason=" + std::to_string(pdu.u8(header_size));
    case register_pdu:
        if (pdu.u8(2) & has_context)
            offset += 4 + (word_at(pdu, header_size) + 3) / 4 * 4;
        return ' ' + take_oid(pdu, offset);
    default:
        return "";
    }
}

void log(std::string sender, const Packet& pdu)
{
    const char* type = type_names[pdu.u8(1) < type_names.size() ? pdu.u8(1) : 0];
    append_line("/sim/mp/agentx", sender.append(" ").append(type).append(details(pdu)));
}

constexpr std::size_t packet_id_at = 12;
constexpr std::size_t response_error_at = header_size + 4;

// snmpd reads its connections in an order of its own, so Notifies that reach it on two at once can
// come out as traps the other way round, each to be taken for the other. So one Notify at a time is
// at the master, and what any link sends after it waits, in the order it came, for the answer.
struct Held {
    AgentxLink* link;
    Packet pdu;
    unsigned notification; // 0 but for a Notify
};

struct {
    std::deque<Held> held;
    AgentxLink* link = nullptr; // whose Notify is unanswered
    unsigned packet_id = 0;
    unsigned notification = 0;
} gate;

// "refuse-register": the master's answer to Registers of one subtree, for a number of them.
struct {
    std::string subtree;
    int count = 0; // negative: until told otherwise
    unsigned error = 0;
} refusal;

std::string refuse_register(const Words& arguments)
{
    char* end = nullptr;
    refusal.subtree = arguments[0];
    refusal.count = static_cast<int>(std::strtol(arguments[1].c_str(), &end, 10));
    refusal.error = static_cast<unsigned>(std::strtoul(arguments[2].c_str(), nullptr, 10));
    return *end == '\0' ? "" : "TIMES is a number";
}

const Command refuse_command("refuse-register SUBTREE TIMES ERROR",
                             "answer the next TIMES Registers of SUBTREE (-1: all, 0: none) with "
                             "ERROR in the master's stead; with 0, answer them never",
                             refuse_register);

// The Response that the master would send, in the byte order of the request.
Packet refused(const Packet& request)
{
    constexpr unsigned network_byte_order = 0x10;
    const bool swapped = request.u8(2) & network_byte_order;
    const auto word = [&](unsigned value) { return swapped ? __builtin_bswap32(value) : value; };
    const auto half = [&](unsigned value) {
        return swapped ? unsigned{__builtin_bswap16(static_cast<std::uint16_t>(value))} : value;
    };
    constexpr unsigned payload_size = 8; // sysUpTime, error, index
    Packet response{request.slice(0, header_size)};
    response.put8(1, agentx_response).put8(2, request.u8(2) & network_byte_order);
    response.put32(16, word(payload_size));
    response.put32(header_size, 0).put16(header_size + 4, half(refusal.error));
    return response.put16(header_size + 6, 0);
}

bool to_be_refused(const Packet& pdu)
{
    if (pdu.u8(1) != register_pdu || refusal.count == 0 || details(pdu) != ' ' + refusal.subtree)
        return false;
    if (refusal.count > 0)
        --refusal.count;
    return true;
}

} // namespace

Packet take_pdu(std::string& stream)
{
    const std::size_t size = header_size + word_at({stream.substr(0, header_size)}, 16);
    if (stream.size() < size)
        return {};
    Packet pdu{stream.substr(0, size)};
    stream.erase(0, size);
    return pdu;
}

AgentxLink::~AgentxLink()
{
    // What the host sent before it left still reaches the master, ahead of the end of the
    // connection, as it would have without the wait.
    const bool connected = master_ && master_->is_open();
    for (const Held& held : gate.held) {
        if (held.link != this)
            continue;
        if (connected)
            master_->send(held.pdu.bytes);
        else if (held.notification)
            forget_notification(held.notification);
    }
    std::erase_if(gate.held, [this](const Held& held) { return held.link == this; });
    if (gate.link == this)
        gate.link = nullptr;
    if (master_) {
        master_->on_close = nullptr;
        master_->close();
    }
    release_held();
}

Connection* AgentxLink::awaited_master()
{
    return gate.link ? gate.link->master_.get() : nullptr;
}

bool AgentxLink::connect()
{
    if (master_ && master_->is_open())
        return true;
    master_ = Connection::connect(master_socket);
    if (!master_)
        return false;
    master_stream_.clear();
    master_->on_data = [this](const std::string& bytes) { from_master(bytes); };
    // A Notify that it has not answered may yet come out as a trap, or be given up for lost.
    master_->on_close = [this] {
        if (gate.link == this)
            gate.link = nullptr;
        drop_held();
        if (on_master_lost)
            on_master_lost();
        release_held();
    };
    return true;
}

void AgentxLink::from_host(const std::string& bytes)
{
    host_stream_ += bytes;
    for (Packet pdu; !(pdu = take_pdu(host_stream_)).bytes.empty();) {
        log("host", pdu);
        if (to_be_refused(pdu)) {
            if (refusal.error != 0) {
                const Packet response = refused(pdu);
                log("mp", response);
                to_host(response);
            }
            continue;
        }
        const unsigned notification = pdu.u8(1) == notify_pdu ? expect_notification() : 0;
        gate.held.push_back({this, std::move(pdu), notification});
    }
    release_held();
}

void AgentxLink::to_master(const Packet& pdu, unsigned notification)
{
    if (!connect()) {
        if (notification)
            forget_notification(notification);
        return;
    }
    master_->send(pdu.bytes);
    if (notification) {
        gate.link = this;
        gate.packet_id = word_at(pdu, packet_id_at);
        gate.notification = notification;
    }
}

// The master has gone; what waits for it is lost.
void AgentxLink::drop_held()
{
    for (const Held& held : gate.held)
        if (held.link == this && held.notification)
            forget_notification(held.notification);
    std::erase_if(gate.held, [this](const Held& held) { return held.link == this; });
}

void AgentxLink::release_held()
{
    while (!gate.link && !gate.held.empty()) {
        const Held next = std::move(gate.held.front());
        gate.held.pop_front();
        next.link->to_master(next.pdu, next.notification);
    }
}

void AgentxLink::from_master(const std::string& bytes)
{
    master_stream_ += bytes;
    for (Packet pdu; !(pdu = take_pdu(master_stream_)).bytes.empty();) {
        log("master", pdu);
        if (gate.link == this && pdu.u8(1) == agentx_response &&
            word_at(pdu, packet_id_at) == gate.packet_id) {
            // The master sends the trap before this answer; a refused Notify sends none.
            if (half_at(pdu, response_error_at) != 0)
                forget_notification(gate.notification);
            gate.link = nullptr;
        }
        to_host(pdu);
    }
    release_held();
}

} // namespace sim
