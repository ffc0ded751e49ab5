#include "woxd/reverse/trap_sender.h"

#include "woxd/log.h"
#include "woxd/reverse/notify.h"
#include "woxd/snmp/session.h"

#include <arpa/inet.h>
#include <syslog.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace {

// A host that cannot name itself has no address to speak of either.
bool host_name_readable()
{
    std::array<char, HOST_NAME_MAX + 1> name{};
    return ::gethostname(name.data(), name.size()) == 0 && name.front() != '\0';
}

travine::IpAddress agent_address(const std::string& host_ipaddr)
{
    if (!host_name_readable())
        return {}; // 0.0.0.0
    // An unknown address goes out as 255.255.255.255.
    return travine::IpAddress(bytes::of(::inet_addr(host_ipaddr.c_str())));
}

void send_trap(travine::Pdu& pdu, const std::string& destination)
{
    const travine::CTarget target{travine::GenAddress(destination)};
    ::syslog(LOG_INFO, "woxd_rev: Sending trap [%s] to dest [%s] ...\n",
             pdu.notify_id.get_printable().c_str(), destination.c_str());
    const travine::Status status = travine::Snmp().trap(pdu, target);
    reverse_debuglog("snmp.trap() returns status [%d]\n", static_cast<int>(status));
}

} // namespace

TrapSender::TrapSender(HostAgent agent)
    : agent_(std::move(agent)), host_ipaddr_(get_host_ipaddress())
{
}

bool TrapSender::feed(ByteView data)
{
    bool reset = false;
    for (const Bytes& pdu : stream_.feed(data))
        reset |= send_if_notify(pdu);
    return reset;
}

void TrapSender::flush()
{
    send_if_notify(stream_.take_pending());
}

bool TrapSender::send_if_notify(ByteView pdu) const
{
    if (agentx::header_of(pdu).type != agentx::PduType::notify)
        return false;
    debuglog("sending %d bytes\n", static_cast<int>(pdu.size()));
    return send_trap_to_host(pdu);
}

bool TrapSender::send_trap_to_host(ByteView notify) const
{
    reverse_debuglog("rev mode: send_trap_to_host\n");
    if (!agent_.snmp_enabled) {
        reverse_debuglog("send_trap_to_host(): Host SNMP Disabled. Cannot send trap thru Host.\n");
        return false;
    }
    reverse_debuglog(
        "send_trap_to_host(): Host SNMP Enabled. Continuing to send trap thru Host.\n");

    const Notification notification = read_notify(notify);
    reverse_debuglog("woxd_rev: trapOid is [%s].\n", notification.trapOid.get_printable().c_str());
    const bool reset = notification.announces_reset();
    if (reset)
        reverse_debuglog(
            "woxd_rev: Found 6061 string in trapOid indicating Mox reset.  Set ret to [%d]\n",
            reset);
    else
        reverse_debuglog("woxd_rev: No Mox reset string in trapOid.  Set ret to [%d]\n", reset);

    sendSNMPTrap(notification);
    reverse_debuglog("woxd_rev: Returning ret [%d]\n", reset);
    return reset;
}

void TrapSender::sendSNMPTrap(const Notification& notification) const
{
    travine::Pdu pdu;
    pdu.notify_id = notification.trapOid;
    pdu.notify_timestamp = notification.uptime;
    pdu.agent_addr = agent_address(host_ipaddr_);
    for (const travine::Vb& vb : notification.vbs)
        pdu += vb;

    if (agent_.trapTargets.empty())
        reverse_debuglog("woxd_rev: no trap destinations defined!\n");
    for (const std::string& destination : agent_.trapTargets)
        send_trap(pdu, destination);
}
