#include "woxd/snmp/message.h"

#include "woxd/snmp/ber.h"

namespace travine {
namespace {

constexpr std::size_t longest_community_read = 256;
// The generic traps 0 to 5 are the standard ones, snmpTraps.1 to snmpTraps.6.
constexpr std::int32_t enterprise_specific = 6;

// How SNMPv1 names a notification (RFC 3584, section 3).
struct TrapName {
    Oid enterprise;
    std::int32_t generic = 0;
    std::int32_t specific = 0;
};

TrapName trap_name(const Pdu& pdu)
{
    Oid parent = pdu.notify_id;
    const auto last = static_cast<std::int32_t>(parent.oidval().back());
    parent.trim();
    if (parent == snmpTrapsOid && last >= 1 && last <= enterprise_specific)
        return {pdu.notify_enterprise, last - 1, 0};
    if (parent.oidval().back() == 0)
        parent.trim();
    return {parent, enterprise_specific, last};
}

Oid notify_id(const TrapName& name)
{
    const bool specific = name.generic == enterprise_specific;
    Oid id = specific ? name.enterprise : snmpTrapsOid;
    if (specific)
        id += 0U;
    return id += static_cast<std::uint32_t>(specific ? name.specific : name.generic + 1);
}

std::vector<Vb> vbs_to_send(const Pdu& pdu)
{
    std::vector<Vb> vbs;
    if (pdu.pdu_type == PduType::trap_v2)
        vbs = {{sysUpTimeOid, pdu.notify_timestamp}, {snmpTrapOid, pdu.notify_id}};
    const bool names_only = pdu.pdu_type == PduType::get || pdu.pdu_type == PduType::get_next ||
                            pdu.pdu_type == PduType::get_bulk;
    for (const Vb& vb : pdu.get_vblist())
        vbs.push_back(names_only ? Vb{vb.oid} : vb);
    return vbs;
}

ber::Writer write_pdu(const Pdu& pdu, std::span<const Vb> vbs)
{
    ber::Writer fields;
    if (pdu.pdu_type == PduType::trap_v1) {
        const TrapName name = trap_name(pdu);
        fields.value(name.enterprise);
        fields.value(pdu.agent_addr);
        fields.integer(name.generic);
        fields.integer(name.specific);
        fields.value(pdu.notify_timestamp);
    } else {
        fields.integer(pdu.request_id);
        fields.integer(pdu.error_status);
        fields.integer(pdu.error_index);
    }

    ber::Writer list;
    for (const Vb& vb : vbs) {
        ber::Writer binding;
        binding.value(vb.oid);
        binding.value(vb.value);
        list.long_sequence(binding);
    }
    fields.nest(ber::sequence, list);
    return fields;
}

void read_trap_fields(ber::Reader& fields, Pdu& pdu)
{
    pdu.notify_enterprise = fields.read<Oid>();
    pdu.agent_addr = fields.read<IpAddress>();
    const TrapName name{pdu.notify_enterprise, fields.integer(), fields.integer()};
    fields.require(name.generic >= 0 && name.generic <= enterprise_specific);
    if (fields.more())
        pdu.notify_id = notify_id(name);
    pdu.notify_timestamp = fields.read<TimeTicks>();
}

void read_request_fields(ber::Reader& fields, Pdu& pdu)
{
    pdu.request_id = fields.integer();
    pdu.error_status = fields.integer();
    pdu.error_index = fields.integer();
    fields.require(pdu.error_status >= 0); // or it would pass for one of the library's codes
}

Vb read_vb(ber::Reader binding)
{
    Vb vb{binding.read<Oid>()};
    const auto syntax = static_cast<Syntax>(binding.next_tag());
    if (syntax >= Syntax::no_such_object && syntax <= Syntax::end_of_mib_view)
        vb.exception_status = syntax;
    vb.value = binding.value();
    return vb;
}

// An SNMPv2 notification has in its first two bindings what an SNMPv1 trap has in its fields.
void note_notification(Pdu& pdu)
{
    const std::span<const Vb> vbs = pdu.get_vblist();
    if (vbs.size() < 2 || vbs[0].oid != sysUpTimeOid || vbs[1].oid != snmpTrapOid)
        return;
    pdu.notify_timestamp = vbs[0].get_value<TimeTicks>().value_or(TimeTicks{});
    pdu.notify_id = vbs[1].get_value<Oid>().value_or(Oid());
}

Pdu read_pdu(ber::Reader& message)
{
    Pdu pdu;
    pdu.pdu_type = static_cast<PduType>(message.next_tag());
    message.require(pdu.pdu_type >= PduType::get && pdu.pdu_type <= PduType::trap_v2);
    ber::Reader fields = message.enter(message.next_tag());
    if (pdu.pdu_type == PduType::trap_v1)
        read_trap_fields(fields, pdu);
    else
        read_request_fields(fields, pdu);

    for (ber::Reader list = fields.enter(ber::sequence); list.more();)
        pdu += read_vb(list.enter(ber::sequence));
    if (pdu.pdu_type == PduType::trap_v2 || pdu.pdu_type == PduType::inform)
        note_notification(pdu);
    return pdu;
}

} // namespace

Status SnmpMessage::load(const Pdu& pdu, const OctetStr& community, snmp_version version)
{
    databuff_.reset();
    if (pdu.pdu_type == PduType::trap_v1 && pdu.notify_id.len() < 2)
        return Status::invalid_notify_id;
    const std::vector<Vb> vbs = vbs_to_send(pdu);
    if (std::ranges::any_of(vbs, [](const Vb& vb) { return vb.exception_status.has_value(); }))
        return Status::internal_error;

    ber::Writer fields;
    fields.integer(static_cast<std::int32_t>(version));
    fields.value(community);
    fields.nest(static_cast<std::uint8_t>(pdu.pdu_type), write_pdu(pdu, vbs));
    ber::Writer message;
    message.long_sequence(fields);
    if (!message.ok() || message.data().size() > max_size)
        return Status::wrong_encoding;
    return load(message.data());
}

Status SnmpMessage::load(ByteView data)
{
    databuff_.reset();
    if (data.size() > max_size)
        return Status::wrong_length;
    databuff_.emplace(data.begin(), data.end());
    return Status::success;
}

Status SnmpMessage::unload(Pdu& pdu, OctetStr& community, snmp_version& version) const
{
    if (!valid())
        return Status::invalid;

    bool ok = true;
    ber::Reader message = ber::Reader(data(), ok).enter(ber::sequence);
    const auto its_version = static_cast<snmp_version>(message.integer());
    message.require(its_version == snmp_version::version1 ||
                    its_version == snmp_version::version2c);
    OctetStr its_community = message.read<OctetStr>();
    message.require(its_community.len() <= longest_community_read);
    Pdu its_pdu = read_pdu(message);
    if (!ok)
        return Status::internal_error;

    pdu = std::move(its_pdu);
    community = std::move(its_community);
    version = its_version;
    return Status::success;
}

} // namespace travine
