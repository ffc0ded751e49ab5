#include "woxd/snmp/request_queue.h"

#include "woxd/snmp/transport.h"

#include <poll.h>

namespace travine {

std::int32_t CSNMPMessageQueue::MyMakeReqId()
{
    for (std::int32_t tries = first_id; tries <= last_id; ++tries) {
        latest_id_ = latest_id_ < last_id ? latest_id_ + 1 : first_id;
        if (!requests_.contains(latest_id_))
            return latest_id_;
    }
    return 0;
}

void CSNMPMessageQueue::add(CSNMPMessage request)
{
    request.send_time = msec() + request.target.timeout;
    const std::int32_t id = request.pdu.request_id;
    requests_.emplace(id, std::move(request));
}

bool CSNMPMessageQueue::awaits_answer(std::int32_t request_id) const
{
    const auto request = requests_.find(request_id);
    return request != requests_.end() && !request->second.received;
}

std::optional<CSNMPMessage> CSNMPMessageQueue::take(std::int32_t request_id)
{
    const auto node = requests_.extract(request_id);
    if (!node)
        return std::nullopt;
    return std::move(node.mapped());
}

void CSNMPMessageQueue::drop_socket(int socket)
{
    const auto on_socket = [&](const auto& entry) { return entry.second.socket == socket; };
    for (Requests::iterator request;
         (request = std::ranges::find_if(requests_, on_socket)) != requests_.end();)
        finish(request, Status::session_closed);
}

msec CSNMPMessageQueue::GetNextTimeout() const
{
    msec earliest = msec::infinite();
    for (const auto& [id, request] : requests_)
        earliest = std::min(earliest, request.send_time);
    return earliest;
}

void CSNMPMessageQueue::GetFdSets(FdSets& sets) const
{
    for (const auto& [id, request] : requests_)
        sets[request.socket] |= POLLIN;
}

void CSNMPMessageQueue::HandleEvents(int fd)
{
    FdSets mine;
    GetFdSets(mine);
    Pdu answer;
    if (!mine.contains(fd) || receive_snmp_response(fd, answer) < Status::success ||
        answer.pdu_type != PduType::response || !awaits_answer(answer.request_id))
        return;

    const auto entry = requests_.find(answer.request_id);
    CSNMPMessage& request = entry->second;
    request.pdu = std::move(answer);
    request.received = true;
    request.send_time.SetInfinite();
    if (request.callback)
        finish(entry, Status::response);
}

Status CSNMPMessageQueue::DoRetries(msec now)
{
    const auto send_time = [](const auto& entry) { return entry.second.send_time; };
    while (GetNextTimeout() <= now) {
        const auto entry = std::ranges::min_element(requests_, {}, send_time);
        CSNMPMessage& request = entry->second;
        if (request.target.retries <= 0) {
            finish(entry, Status::timeout);
            continue;
        }
        --request.target.retries;
        request.send_time = msec() + request.target.timeout;
        if (!send_snmp_request(request.socket, request.raw_pdu.data(), request.address))
            return Status::transport_failed;
    }
    return Status::success;
}

void CSNMPMessageQueue::finish(Requests::iterator request, Status reason)
{
    const auto node = requests_.extract(request);
    const CSNMPMessage& finished = node.mapped();
    if (finished.callback)
        finished.callback(reason, finished.pdu, finished.target);
}

} // namespace travine
