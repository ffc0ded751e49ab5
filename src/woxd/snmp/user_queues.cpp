#include "woxd/snmp/user_queues.h"

namespace travine {

void CUDEventQueue::GetFdSets(FdSets& sets) const
{
    for (const auto& [id, event] : events_)
        sets[event.source] |= event.condition;
}

void CUDEventQueue::HandleEvents(int fd)
{
    for (const auto& [id, event] : std::map(events_))
        if (event.source == fd && events_.contains(id))
            event.callback(fd, id);
}

msec CUTEventQueue::GetNextTimeout() const
{
    msec earliest = msec::infinite();
    for (const auto& [id, event] : events_)
        earliest = std::min(earliest, event.timeout);
    return earliest;
}

Status CUTEventQueue::DoRetries(msec now)
{
    const auto timeout = [](const auto& entry) { return entry.second.timeout; };
    while (GetNextTimeout() <= now) {
        const auto due = events_.extract(std::ranges::min_element(events_, {}, timeout));
        due.mapped().callback(due.key());
    }
    return Status::success;
}

} // namespace travine
