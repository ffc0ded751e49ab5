#include "woxd/snmp/session.h"

#include "woxd/snmp/transport.h"

#include <cstdio>

namespace travine {
namespace {

bool is_trap(PduType type)
{
    return type == PduType::trap_v1 || type == PduType::trap_v2;
}

// SNMPv1 has no get-bulk; a get-next is the nearest thing.
PduType prepare_bulk(Pdu& pdu, const CTarget& target, int non_repeaters, int max_repetitions)
{
    if (target.version == snmp_version::version1)
        return PduType::get_next;
    pdu.error_status = non_repeaters;
    pdu.error_index = max_repetitions;
    return PduType::get_bulk;
}

} // namespace

Snmp::Snmp() : socket_(open_udp_socket()) {}

Snmp::~Snmp()
{
    events_.snmpEventList.drop_socket(socket_.get());
    notify_unregister();
}

Status Snmp::trap(Pdu& pdu, const CTarget& target)
{
    const bool v2 = target.version == snmp_version::version2c;
    return snmp_engine(v2 ? PduType::trap_v2 : PduType::trap_v1, pdu, target);
}

Status Snmp::get(Pdu& pdu, const CTarget& target)
{
    return snmp_engine(PduType::get, pdu, target);
}

Status Snmp::get_next(Pdu& pdu, const CTarget& target)
{
    return snmp_engine(PduType::get_next, pdu, target);
}

Status Snmp::set(Pdu& pdu, const CTarget& target)
{
    return snmp_engine(PduType::set, pdu, target);
}

Status Snmp::get_bulk(Pdu& pdu, const CTarget& target, int non_repeaters, int max_repetitions)
{
    return snmp_engine(prepare_bulk(pdu, target, non_repeaters, max_repetitions), pdu, target);
}

Status Snmp::inform(Pdu& pdu, const CTarget& target, const Callback& callback)
{
    const Status status = snmp_engine(PduType::inform, pdu, target);
    if (callback)
        callback(status >= Status::success ? Status::response : status, pdu, target);
    return status;
}

Status Snmp::get(Pdu& pdu, const CTarget& target, Callback callback)
{
    return snmp_engine(PduType::get, pdu, target, std::move(callback));
}

Status Snmp::get_next(Pdu& pdu, const CTarget& target, Callback callback)
{
    return snmp_engine(PduType::get_next, pdu, target, std::move(callback));
}

Status Snmp::set(Pdu& pdu, const CTarget& target, Callback callback)
{
    return snmp_engine(PduType::set, pdu, target, std::move(callback));
}

Status Snmp::get_bulk(Pdu& pdu, const CTarget& target, int non_repeaters, int max_repetitions,
                      Callback callback)
{
    return snmp_engine(prepare_bulk(pdu, target, non_repeaters, max_repetitions), pdu, target,
                       std::move(callback));
}

Status Snmp::cancel(std::int32_t request_id)
{
    return events_.snmpEventList.take(request_id) ? Status::success : Status::invalid_request_id;
}

Status Snmp::notify_register(NotifyFilter filter, Callback callback)
{
    if (!callback)
        return Status::invalid_callback;
    return events_.notifyEventList.add(this, std::move(filter), std::move(callback));
}

void Snmp::notify_unregister()
{
    events_.notifyEventList.remove(this);
}

std::optional<NotifyFilter> Snmp::get_notify_filter() const
{
    return events_.notifyEventList.filter_of(this);
}

Status Snmp::snmp_engine(PduType type, Pdu& pdu, const CTarget& target,
                         std::optional<Callback> callback)
{
    if (!pdu.valid())
        return Status::invalid_pdu;
    if (callback && !*callback)
        return Status::invalid_callback;
    if (!target.valid())
        return Status::invalid_target;

    pdu.pdu_type = type;
    pdu.request_id = events_.snmpEventList.MyMakeReqId();
    if (pdu.request_id == 0)
        return Status::resource_unavailable;
    if (type != PduType::get_bulk) // the PDU may be the answer to an earlier request
        pdu.error_status = pdu.error_index = 0;

    auto address = target.my_address.udp();
    if (!address)
        return Status::transport_unsupported;
    if (address->get_port() == 0)
        address->set_port(is_trap(type) ? trap_port : agent_port);

    const bool writes = type == PduType::set || type == PduType::inform;
    const OctetStr& community = writes ? target.write_community : target.read_community;
    SnmpMessage message;
    if (const Status status = message.load(pdu, community, target.version); !message.valid()) {
        if (!is_trap(type))
            std::puts("snmp message load error !");
        return status;
    }
    if (!send_snmp_request(socket_.get(), message.data(), *address))
        return Status::transport_failed;
    if (is_trap(type))
        return Status::success;

    events_.snmpEventList.add(
        {socket_.get(), *address, target, pdu, std::move(message), callback.value_or(nullptr)});
    return callback ? Status::success : SNMPBlockForResponse(pdu.request_id, pdu);
}

} // namespace travine
