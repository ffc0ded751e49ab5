#include "woxd/snmp/notify_queue.h"

#include "woxd/snmp/transport.h"

#include <poll.h>

#include <cstdio>

namespace travine {

bool NotifyFilter::passes(const Pdu& pdu, const CTarget& sender) const
{
    const auto is_sender = [&](const CTarget& target) {
        const auto host = sender.my_address.ip();
        return host && (target.my_address == *host || target.my_address == sender.my_address) &&
               target.read_community == sender.read_community;
    };
    return (notify_targets.empty() || std::ranges::any_of(notify_targets, is_sender)) &&
           (notify_ids.empty() || std::ranges::count(notify_ids, pdu.notify_id) > 0);
}

Status CNotifyEventQueue::add(const Snmp* session, NotifyFilter filter, Callback callback)
{
    if (!notify_fd_) {
        Fd socket = open_udp_socket();
        if (!socket)
            return Status::transport_failed;
        if (!bind_to_port(socket, trap_port)) {
            std::perror("bind");
            return Status::transport_in_use;
        }
        notify_fd_ = std::move(socket);
    }
    listeners_[session] = {std::move(filter), std::move(callback)};
    return Status::success;
}

void CNotifyEventQueue::remove(const Snmp* session)
{
    listeners_.erase(session);
    if (listeners_.empty())
        notify_fd_.reset();
}

std::optional<NotifyFilter> CNotifyEventQueue::filter_of(const Snmp* session) const
{
    const auto listener = listeners_.find(session);
    if (listener == listeners_.end())
        return std::nullopt;
    return listener->second.filter;
}

void CNotifyEventQueue::GetFdSets(FdSets& sets) const
{
    if (notify_fd_)
        sets[notify_fd_.get()] |= POLLIN;
}

void CNotifyEventQueue::HandleEvents(int fd)
{
    if (fd != notify_fd_.get())
        return;
    Pdu pdu;
    CTarget sender;
    const Status status = receive_snmp_notification(fd, pdu, sender);
    if (status != Status::success && status != Status::transport_failed)
        return;

    const Status reason = status == Status::success ? Status::notification : status;
    for (const auto& [session, listener] : std::map(listeners_))
        if (listeners_.contains(session) && listener.filter.passes(pdu, sender))
            listener.callback(reason, pdu, sender);
}

} // namespace travine
