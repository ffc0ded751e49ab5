// The process's one event loop: outstanding requests, notification listeners, and the application's
// own descriptors and time-outs. Sending a trap does not need it to run.
#pragma once

#include "woxd/snmp/notify_queue.h"
#include "woxd/snmp/request_queue.h"
#include "woxd/snmp/user_queues.h"

namespace travine {

struct CEventList {
    CSNMPMessageQueue snmpEventList;
    CNotifyEventQueue notifyEventList;
    CUDEventQueue udEventList;
    CUTEventQueue utEventList;
};

CEventList& eventList();

// Processes events until SNMPExitMainLoop, which a signal handler may call too.
void SNMPMainLoop();
void SNMPExitMainLoop();

// Waits until something is ready or due, then processes what is pending.
Status SNMPProcessEvents();
// Handles what is ready and what is due, without waiting.
Status SNMPProcessPendingEvents();

// For an application with a loop of its own: what to watch, and for how long at most.
FdSets SNMPGetFdSets();
Hundredths SNMPGetNextTimeout();

// Processes events until the request is answered, and returns the answer's error status;
// Status::timeout when the request is gone.
Status SNMPBlockForResponse(std::int32_t request_id, Pdu& pdu);

// `condition` holds POLLIN, POLLOUT or POLLPRI.
EventId SNMPAddInput(int fd, short condition, InputCallback callback);
void SNMPRemoveInput(EventId id);
// The callback is called once.
EventId SNMPAddTimeOut(std::chrono::milliseconds delay, TimeoutCallback callback);
void SNMPRemoveTimeOut(EventId id);

} // namespace travine
