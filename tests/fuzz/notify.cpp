// The reverse mode's road: an AgentX Notify becomes an SNMPv1 trap.
#include "woxd/reverse/notify.h"
#include "fuzz/input.h"
#include "woxd/snmp/message.h"

using namespace travine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Notification notification = read_notify(fuzz::bytes(data, size));
    notification.announces_reset();

    // As the trap sender builds it, for an agent whose address is unknown.
    Pdu trap;
    trap.pdu_type = PduType::trap_v1;
    trap.notify_id = notification.trapOid;
    trap.notify_timestamp = notification.uptime;
    trap.agent_addr.set_data(bytes::of(UINT32_MAX));
    for (const Vb& vb : notification.vbs)
        trap += vb;

    // The trap is encoded unless it names no notification or does not fit into a datagram.
    SnmpMessage message;
    const Status status = message.load(trap, "wendle", snmp_version::version1);
    fuzz::expect(status == Status::success || status == Status::invalid_notify_id ||
                 status == Status::wrong_encoding);
    return 0;
}
