// The application's own descriptors and time-outs in the event loop.
#pragma once

#include "woxd/snmp/events.h"

namespace travine {

using EventId = unsigned long;

using InputCallback = std::function<void(int fd, EventId id)>;
using TimeoutCallback = std::function<void(EventId id)>;

template <class Event>
class UserQueue : public CEvents {
public:
    EventId add(Event event)
    {
        do
            ++latest_id_;
        while (events_.contains(latest_id_));
        events_.emplace(latest_id_, std::move(event));
        return latest_id_;
    }
    void remove(EventId id) { events_.erase(id); }

protected:
    std::map<EventId, Event> events_;

private:
    EventId latest_id_ = 0;
};

struct CUDEvent {
    int source;
    short condition; // POLLIN, POLLOUT, POLLPRI
    InputCallback callback;
};

class CUDEventQueue : public UserQueue<CUDEvent> {
public:
    void GetFdSets(FdSets& sets) const override;
    void HandleEvents(int fd) override;
};

struct CUTEvent {
    msec timeout;
    TimeoutCallback callback;
};

class CUTEventQueue : public UserQueue<CUTEvent> {
public:
    msec GetNextTimeout() const override;
    Status DoRetries(msec now) override;
};

} // namespace travine
