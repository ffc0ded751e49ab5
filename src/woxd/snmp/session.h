// An SNMP session: one UDP socket, and the operations that send through it.
#pragma once

#include "woxd/snmp/event_loop.h"

namespace travine {

// Every operation gives `pdu` its type and a new request identifier.
class Snmp {
public:
    // A socket that cannot be opened shows as a failed send.
    Snmp();
    Snmp(const Snmp&) = delete;
    Snmp& operator=(const Snmp&) = delete;
    // Drops the session's outstanding requests and its registration.
    ~Snmp();

    // Sent once and not acknowledged; to port 162 unless the target names one.
    Status trap(Pdu& pdu, const CTarget& target);

    // These wait for the answer, leave it in `pdu` and return its error status.
    Status get(Pdu& pdu, const CTarget& target);
    Status get_next(Pdu& pdu, const CTarget& target);
    Status set(Pdu& pdu, const CTarget& target);
    Status get_bulk(Pdu& pdu, const CTarget& target, int non_repeaters, int max_repetitions);
    // Sends the bindings as they are: sysUpTime.0 and snmpTrapOID.0 are the caller's to put first.
    // A callback is told the outcome before the call returns.
    Status inform(Pdu& pdu, const CTarget& target, const Callback& callback = {});

    // These return at once; the event loop calls back with the answer or the time-out.
    Status get(Pdu& pdu, const CTarget& target, Callback callback);
    Status get_next(Pdu& pdu, const CTarget& target, Callback callback);
    Status set(Pdu& pdu, const CTarget& target, Callback callback);
    Status get_bulk(Pdu& pdu, const CTarget& target, int non_repeaters, int max_repetitions,
                    Callback callback);
    // Drops a request without calling back.
    Status cancel(std::int32_t request_id);

    // Listens on port 162 of every address.
    Status notify_register(NotifyFilter filter, Callback callback);
    void notify_unregister();
    std::optional<NotifyFilter> get_notify_filter() const;

private:
    // Sends the PDU, and waits for the answer to a request that has no callback.
    Status snmp_engine(PduType type, Pdu& pdu, const CTarget& target,
                       std::optional<Callback> callback = std::nullopt);

    CEventList& events_ = eventList();
    Fd socket_;
};

} // namespace travine
