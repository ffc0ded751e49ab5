#include "sim/mp/agentx.h"

#include "sim/common/state.h"
#include "sim/mp/events.h"
#include "sim/mp/master.h"

#include <array>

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
    if (master_) {
        master_->on_close = nullptr;
        master_->close();
    }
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
    master_->on_close = on_master_lost;
    return true;
}

void AgentxLink::from_host(const std::string& bytes)
{
    host_stream_ += bytes;
    for (Packet pdu; !(pdu = take_pdu(host_stream_)).bytes.empty();) {
        log("host", pdu);
        if (!connect())
            continue;
        if (pdu.u8(1) == notify_pdu)
            expect_notification();
        master_->send(pdu.bytes);
    }
}

void AgentxLink::from_master(const std::string& bytes)
{
    master_stream_ += bytes;
    for (Packet pdu; !(pdu = take_pdu(master_stream_)).bytes.empty();) {
        log("master", pdu);
        to_host(pdu);
    }
}

} // namespace sim
