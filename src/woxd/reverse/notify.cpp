#include "woxd/reverse/notify.h"

#include "common/channel/agentx.h"
#include "common/util/text.h"
#include "woxd/log.h"

#include <cctype>
#include <type_traits>

using travine::Oid;
using travine::Syntax;

namespace {

constexpr std::uint32_t reset_arc = 6061;

const Oid internet = "1.3.6.1";
const Oid sysUpTime = "1.3.6.1.2.1.1.3";
const Oid snmpTrapOID = "1.3.6.1.6.3.1.1.4.1";
const Oid snmpTrapCommunity = "1.3.6.1.6.3.18.1.4";

// The head of an identifier; its sub-identifiers follow.
struct Name {
    std::uint8_t n_subid;
    std::uint8_t prefix; // unless 0, stands for 1.3.6.1.prefix
    std::uint8_t zero;
    std::uint8_t reserved;
};

// Reads AgentX fields one after another, their numbers in the byte order that the PDU's header
// names. Past the end it gives zeros, and says so.
class Fields {
public:
    Fields(ByteView data, bool network_byte_order)
        : data_(data), network_byte_order_(network_byte_order)
    {
    }

    std::size_t used() const { return offset_; }
    bool cut_off() const { return offset_ > data_.size(); }

    template <class T>
    T next()
    {
        const ByteView field = take(sizeof(T));
        if constexpr (std::is_integral_v<T>)
            if (network_byte_order_)
                return static_cast<T>(bytes::read_big_endian<std::make_unsigned_t<T>>(field));
        return bytes::read<T>(field);
    }

    Oid oid()
    {
        const auto head = next<Name>();
        Oid result;
        if (head.prefix != 0)
            (result = internet) += head.prefix;
        for (int i = 0; i < head.n_subid; ++i)
            result += next<std::uint32_t>();
        return result;
    }

    ByteView octets()
    {
        const std::size_t length = next<std::uint32_t>();
        const ByteView content = take(length);
        take(-length % sizeof(std::uint32_t)); // the padding
        return content;
    }

private:
    ByteView take(std::size_t count)
    {
        offset_ += count;
        return bytes::slice(data_, offset_ - count, count);
    }

    ByteView data_;
    bool network_byte_order_;
    std::size_t offset_ = 0;
};

struct Var {
    Syntax type;
    Oid name;
    travine::SnmpSyntax value; // Null when SNMPv1 cannot carry it
    std::size_t length;
};

// Texts often come as a whole fixed-width field. Anything else is data, zeros and all.
travine::OctetStr without_text_padding(ByteView octets)
{
    const auto end = std::ranges::find_if_not(octets, [](int c) { return std::isprint(c); });
    const bool padded_text =
        end != octets.begin() && std::all_of(end, octets.end(), [](int c) { return c == 0; });
    return travine::OctetStr(padded_text ? ByteView(octets.begin(), end) : octets);
}

std::optional<travine::SnmpSyntax> read_value(Syntax type, Fields& fields)
{
    switch (type) {
    case Syntax::integer:
    case Syntax::counter32:
    case Syntax::gauge32:
        return travine::SnmpInt32{fields.next<std::int32_t>()};
    case Syntax::time_ticks:
        return travine::TimeTicks{fields.next<std::uint32_t>()};
    case Syntax::octets:
    case Syntax::opaque:
        return without_text_padding(fields.octets());
    case Syntax::ip_address:
        // One of the wrong length keeps its place among the varbinds, as 0.0.0.0.
        return travine::convert<travine::IpAddress>(travine::OctetStr(fields.octets()))
            .value_or(travine::IpAddress());
    case Syntax::oid:
        return fields.oid();
    case Syntax::counter64:
        fields.next<std::uint64_t>();
        [[fallthrough]];
    case Syntax::null:
    case Syntax::no_such_object:
    case Syntax::no_such_instance:
    case Syntax::end_of_mib_view:
        return travine::Null{};
    default:
        return std::nullopt;
    }
}

std::optional<Var> read_varbind(ByteView data, bool network_byte_order)
{
    Fields fields(data, network_byte_order);
    const auto code = fields.next<std::uint16_t>();
    fields.next<std::uint16_t>(); // reserved
    const auto type = static_cast<Syntax>(code);
    Oid name = fields.oid();
    auto value = read_value(type, fields);
    if (code > UINT8_MAX || !value || fields.cut_off())
        return std::nullopt;
    return Var{type, std::move(name), std::move(*value), fields.used()};
}

const char* get_vbtype_str(Syntax type)
{
    constexpr std::pair<Syntax, const char*> names[] = {
        {Syntax::integer, "INTEGER"},
        {Syntax::octets, "OCTET_STRING"},
        {Syntax::oid, "OID"},
        {Syntax::ip_address, "IPADDRESS"},
        {Syntax::counter32, "COUNTER32"},
        {Syntax::gauge32, "GAUGE32"},
        {Syntax::time_ticks, "TIMETICKS"},
        {Syntax::opaque, "OPAQUE"},
        {Syntax::counter64, "COUNTER64"},
    };
    for (const auto& [syntax, name] : names)
        if (syntax == type)
            return name;
    return "";
}

void log_varbind(int position, const Var& var)
{
    constexpr std::size_t longest_hex_text = 255;
    const std::string name = var.name.get_printable();
    const auto length = static_cast<int>(var.length);
    if (const auto number = travine::number_in(var.value)) {
        reverse_debuglog("vb[%d] OID: [%s] [%s] [0x%x] vblen [%d] vbtype [%d]\n", position,
                         name.c_str(), get_vbtype_str(var.type), *number, length,
                         static_cast<int>(var.type));
        return;
    }
    reverse_debuglog("vb[%d] OID: [%s] [%s] [%s] vblen [%d]\n", position, name.c_str(),
                     get_vbtype_str(var.type), travine::get_printable(var.value).c_str(), length);
    if (const auto* string = std::get_if<travine::OctetStr>(&var.value)) {
        std::string hex;
        for (const std::uint8_t byte : string->data())
            hex += text::format("%02x ", byte);
        reverse_debuglog("OctetString in Hex [%s]\n", text::cut(hex, longest_hex_text).c_str());
    }
}

void add(Notification& notification, int position, Var var)
{
    if (var.name.starts_with(snmpTrapCommunity) && travine::octets_in(var.value))
        return; // a secret: neither sent on nor logged
    if (debug_mode())
        log_varbind(position, var);

    const auto number = travine::number_in(var.value);
    if (number && var.name.starts_with(sysUpTime))
        notification.uptime = {*number};
    else if (var.type == Syntax::oid && var.name.starts_with(snmpTrapOID))
        notification.trapOid = std::get<Oid>(var.value);
    else if (travine::get_syntax(var.value) != Syntax::null)
        notification.vbs.push_back({std::move(var.name), std::move(var.value)});
}

} // namespace

bool Notification::announces_reset() const
{
    return std::ranges::count(trapOid.oidval(), reset_arc) > 0;
}

Notification read_notify(ByteView pdu)
{
    const agentx::pdu_hdr header = agentx::header_of(pdu);
    const bool network_byte_order = header.flags & agentx::pdu_hdr::network_byte_order;
    const std::uint32_t payload_length = header.payload_length;
    const ByteView payload = bytes::slice(pdu, sizeof header, payload_length);
    const void* const start = payload.data();

    Notification notification;
    ByteView rest = payload;
    const auto walked = [&] { return static_cast<unsigned>(payload.size() - rest.size()); };
    for (int position = 1; auto var = read_varbind(rest, network_byte_order); ++position) {
        const auto length = static_cast<unsigned>(var->length);
        add(notification, position, std::move(*var));
        reverse_debuglog("before update: vb ptr [%p] buf2 [%p] len [0x%x] vblen [0x%x]\n",
                         static_cast<const void*>(rest.data()), start, walked(), length);
        rest = rest.subspan(length);
        reverse_debuglog(
            "Total bytes processed [%d/%d]. new vb ptr [%p] buf2 [%p] len [0x%x] vblen [0x%x]\n",
            walked(), payload_length, static_cast<const void*>(rest.data()), start, walked(),
            length);
    }
    return notification;
}
