// The sessions that listen for notifications, and the one socket that they share.
#pragma once

#include "common/util/fd.h"
#include "woxd/snmp/events.h"

namespace travine {

class Snmp;

// An empty list lets everything pass.
struct NotifyFilter {
    std::vector<Oid> notify_ids{};
    // Address and read community count; an address without a port stands for all of its ports.
    std::vector<CTarget> notify_targets{};

    bool passes(const Pdu& pdu, const CTarget& sender) const;
};

class CNotifyEventQueue : public CEvents {
public:
    // Takes the place of the session's earlier registration.
    Status add(const Snmp* session, NotifyFilter filter, Callback callback);
    void remove(const Snmp* session);
    std::optional<NotifyFilter> filter_of(const Snmp* session) const;

    void GetFdSets(FdSets& sets) const override;
    void HandleEvents(int fd) override;

private:
    struct CNotifyEvent {
        NotifyFilter filter;
        Callback callback;
    };

    std::map<const Snmp*, CNotifyEvent> listeners_;
    Fd notify_fd_;
};

} // namespace travine
