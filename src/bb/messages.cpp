#include "bb/messages.h"

#include "bb/transport.h"

namespace {

using Selection = BB_DESCRIBE_MSG::Selection;

// What a packet has left behind a body of that type.
template <class Body>
constexpr std::size_t room_behind = bb_packet_size - sizeof(bb_wrdx_req) - sizeof(Body);

std::uint16_t s_sequence = 0;

// Only blackbox requests are numbered.
Bytes request(BB_TYPE type, std::int32_t subtype, ByteView body, ByteView data = {})
{
    const std::uint16_t seqno = type == BB_BLACKBOX ? ++s_sequence : 0;
    const bb_wrdx_req head{
        {.pktsize = 0, .seqno = seqno, .cmdno = 0, .svc = health_log_service}, type, subtype};
    return bytes::join({bytes::of(head), body, data});
}

bb_wrdx_resp exchange(Bytes packet)
{
    packet.resize(bb_packet_size);
    return doWriteRead(packet);
}

bb_wrdx_resp control(BB_CONTROL_SUBTYPE subtype, std::int32_t parameter = 0)
{
    return exchange(request(BB_CONTROL, subtype, bytes::of(parameter)));
}

bb_wrdx_resp blackbox(BB_BLACKBOX_SUBTYPE subtype, ByteView body, ByteView data = {})
{
    return exchange(request(BB_BLACKBOX, subtype, body, data));
}

int take_answer(const bb_wrdx_resp& reply, int& answer)
{
    if (reply.rcode == bb_success)
        answer = reply.answer;
    return reply.rcode;
}

int register_feeder(std::string_view name, BB_REGISTER_MSG body, int& handle)
{
    bytes::store(body.name, name);
    return take_answer(blackbox(BB_REGISTER, bytes::of(body)), handle);
}

int describe(int handle, Selection selection, ByteView toc)
{
    toc = bytes::slice(toc, 0, room_behind<BB_DESCRIBE_MSG>);
    const BB_DESCRIBE_MSG body{handle, selection, static_cast<std::uint32_t>(toc.size())};
    return blackbox(BB_DESCRIPTOR, bytes::of(body), toc).rcode;
}

int log_data(BB_BLACKBOX_SUBTYPE subtype, int handle, ByteView data, unsigned instance = 0)
{
    data = bytes::slice(data, 0, room_behind<BB_LOG_MSG>);
    const BB_LOG_MSG body{handle, static_cast<std::uint32_t>(data.size()), instance, 0};
    return blackbox(subtype, bytes::of(body), data).rcode;
}

} // namespace

int bb_supported(int& status)
{
    return take_answer(control(BB_SUPPORTED), status);
}

int bb_status(int handle, int& status)
{
    return take_answer(control(BB_STATUS_GET, handle), status);
}

int bb_disabled(int& status)
{
    const bb_wrdx_resp reply = control(BB_INFO_GET);
    if (const int result = take_answer(reply, status); result != bb_success)
        return result;
    return reply.info.sw_disable || reply.info.hw_disable ? bb_log_disabled : bb_success;
}

int bb_class_allocate(std::string_view name)
{
    // The class comes back as the reply code, which an exchange would take for a failure.
    BB_ALLOC_MSG body{};
    bytes::store(body.name, name);
    if (!doWrite(request(BB_BLACKBOX, BB_OS_ALLOCATE, bytes::of(body))))
        return bb_failure;
    const auto packet = doRead();
    const auto reply = packet ? reply_in(*packet) : std::nullopt;
    return reply ? reply->rcode : bb_failure;
}

int bb_register(std::string_view name, unsigned cls, unsigned flags, unsigned size, int& handle)
{
    return register_feeder(name, {{}, cls, flags, size, 0}, handle);
}

int bb_register_array(std::string_view name, unsigned cls, unsigned flags, unsigned size,
                      unsigned count, int& handle)
{
    return register_feeder(name, {{}, cls, flags | BB_REGISTER_MSG::array_flag, size, count},
                           handle);
}

int bb_unregister(int handle)
{
    return blackbox(BB_UNREGISTER, bytes::of(handle)).rcode;
}

int bb_descriptor_class(int handle, ByteView toc)
{
    return describe(handle, Selection::classs, toc);
}

int bb_descriptor_code(int handle, ByteView toc)
{
    return describe(handle, Selection::code, toc);
}

int bb_descriptor_field(int handle, ByteView toc)
{
    return describe(handle, Selection::field, toc);
}

int bb_code_set(int handle, unsigned code)
{
    const BB_DETAIL_MSG body{handle, BB_DETAIL_MSG::BB_MODIFY_CODE, 0, code, 0};
    return blackbox(BB_DETAILS, bytes::of(body)).rcode;
}

int bb_filter(int handle, int type, std::span<const std::uint32_t> filter)
{
    const std::size_t count =
        std::min(filter.size(), room_behind<BB_FILTER_MSG> / sizeof(std::uint32_t));
    Bytes words;
    for (const std::uint32_t word : filter.first(count))
        bytes::append(words, bytes::of(word));
    const BB_FILTER_MSG body{handle, type, static_cast<std::uint32_t>(count)};
    return blackbox(BB_FILTER, bytes::of(body), words).rcode;
}

int bb_log(int handle, ByteView data)
{
    return log_data(BB_LOG_BLOB, handle, data);
}

int bb_log_array(int handle, ByteView data)
{
    return log_data(BB_LOG_ARRAY, handle, data);
}

int bb_log_instance(int handle, unsigned instance, ByteView data)
{
    return log_data(BB_LOG_INSTANCE, handle, data, instance);
}

int bb_log_static(int handle, ByteView data)
{
    return log_data(BB_LOG_STATIC, handle, data);
}
