// The requests that have been sent and wait for their answer.
#pragma once

#include "woxd/snmp/events.h"

namespace travine {

struct CSNMPMessage {
    int socket;
    UdpAddress address;
    CTarget target; // its retries count down
    Pdu pdu;        // the request, then the answer
    SnmpMessage raw_pdu;
    Callback callback; // none when someone blocks for the answer

    msec send_time{};
    bool received = false;
};

class CSNMPMessageQueue : public CEvents {
public:
    // 1000 to 32767 and round again, passing over those still in use; 0 when all are.
    std::int32_t MyMakeReqId();

    void add(CSNMPMessage request);
    bool awaits_answer(std::int32_t request_id) const;
    std::optional<CSNMPMessage> take(std::int32_t request_id);
    // Drops the requests of a session that closes, telling their callbacks so.
    void drop_socket(int socket);

    msec GetNextTimeout() const override;
    void GetFdSets(FdSets& sets) const override;
    void HandleEvents(int fd) override;
    Status DoRetries(msec now) override;

private:
    static constexpr std::int32_t first_id = 1000;
    static constexpr std::int32_t last_id = 32767;

    using Requests = std::map<std::int32_t, CSNMPMessage>;

    void finish(Requests::iterator request, Status reason);

    Requests requests_;
    std::int32_t latest_id_ = last_id;
};

} // namespace travine
