#include "woxd/snmp/event_loop.h"

#include <poll.h>

#include <climits>
#include <csignal>

namespace travine {
namespace {

volatile std::sig_atomic_t exit_requested = 0;

std::array<CEvents*, 4> queues()
{
    CEventList& list = eventList();
    return {&list.snmpEventList, &list.notifyEventList, &list.udEventList, &list.utEventList};
}

msec next_timeout()
{
    msec earliest = msec::infinite();
    for (const CEvents* queue : queues())
        earliest = std::min(earliest, queue->GetNextTimeout());
    return earliest;
}

void wait_for_events()
{
    std::vector<pollfd> watched;
    for (const auto& [fd, events] : SNMPGetFdSets())
        watched.push_back({.fd = fd, .events = events, .revents = 0});
    const auto limit = std::min(next_timeout().GetDeltaFromNow(), msec::Duration(INT_MAX));
    ::poll(watched.data(), watched.size(), static_cast<int>(limit.count()));
}

// Each descriptor is asked just before its turn: a callback may have read what it had.
bool handle_ready_descriptors()
{
    bool any = false;
    for (const auto& [fd, events] : SNMPGetFdSets()) {
        pollfd entry{.fd = fd, .events = events, .revents = 0};
        if (::poll(&entry, 1, 0) <= 0)
            continue;
        any = true;
        for (CEvents* queue : queues())
            queue->HandleEvents(fd);
    }
    return any;
}

Status do_retries()
{
    const msec now;
    Status result = Status::success;
    for (CEvents* queue : queues())
        if (const Status status = queue->DoRetries(now); status != Status::success)
            result = status;
    return result;
}

// Looks at `done` after every round, so that a descriptor that is always ready cannot hold it up.
void process_events_until(const std::function<bool()>& done)
{
    while (!done()) {
        wait_for_events();
        handle_ready_descriptors();
        do_retries();
    }
}

} // namespace

CEventList& eventList()
{
    static CEventList list;
    return list;
}

void SNMPMainLoop()
{
    process_events_until([] { return exit_requested != 0; });
    exit_requested = 0;
}

void SNMPExitMainLoop()
{
    exit_requested = 1;
}

Status SNMPProcessEvents()
{
    wait_for_events();
    return SNMPProcessPendingEvents();
}

Status SNMPProcessPendingEvents()
{
    // A flood of datagrams must not keep a time-out from its turn.
    while (handle_ready_descriptors())
        if (next_timeout() <= msec())
            break;
    return do_retries();
}

FdSets SNMPGetFdSets()
{
    FdSets sets;
    for (const CEvents* queue : queues())
        queue->GetFdSets(sets);
    return sets;
}

Hundredths SNMPGetNextTimeout()
{
    const msec next = next_timeout();
    return next.IsInfinite() ? Hundredths::max()
                             : std::chrono::ceil<Hundredths>(next.GetDeltaFromNow());
}

Status SNMPBlockForResponse(std::int32_t request_id, Pdu& pdu)
{
    CSNMPMessageQueue& requests = eventList().snmpEventList;
    process_events_until([&] { return !requests.awaits_answer(request_id); });
    auto answered = requests.take(request_id);
    if (!answered)
        return Status::timeout;
    pdu = std::move(answered->pdu);
    return Status{pdu.error_status};
}

EventId SNMPAddInput(int fd, short condition, InputCallback callback)
{
    return eventList().udEventList.add({fd, condition, std::move(callback)});
}

void SNMPRemoveInput(EventId id)
{
    eventList().udEventList.remove(id);
}

EventId SNMPAddTimeOut(std::chrono::milliseconds delay, TimeoutCallback callback)
{
    return eventList().utEventList.add({msec() + delay, std::move(callback)});
}

void SNMPRemoveTimeOut(EventId id)
{
    eventList().utEventList.remove(id);
}

} // namespace travine
