// What the event loop asks of each of its queues.
#pragma once

#include "woxd/snmp/msec.h"
#include "woxd/snmp/target.h"

#include <functional>
#include <map>

namespace travine {

// Descriptors, each with the poll events that it is watched for.
using FdSets = std::map<int, short>;

// Told why it is called: a response, a notification, a time-out, a closed session or a failure.
using Callback = std::function<void(Status reason, const Pdu& pdu, const CTarget& target)>;

// Any callback may add to the queues, remove from them or run the loop itself, so a queue holds no
// reference to an entry across one.
class CEvents {
public:
    virtual ~CEvents() = default;

    virtual msec GetNextTimeout() const { return msec::infinite(); }
    virtual void GetFdSets(FdSets& /*sets*/) const {}
    // `fd` is ready; it may be another queue's.
    virtual void HandleEvents(int /*fd*/) {}
    virtual Status DoRetries(msec /*now*/) { return Status::success; }
};

} // namespace travine
