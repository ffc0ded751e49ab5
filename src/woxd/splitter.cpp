#include "woxd/splitter.h"

#include "woxd/packets.h"

using agentx::pdu_hdr;

const std::vector<Chunk>& Splitter::feed(ByteView data)
{
    // The buffers keep their room from one receive to the next.
    held_.erase(held_.begin(), held_.begin() + passed_on_);
    bytes::append(held_, data);
    chunks_.clear();

    ByteView rest = held_;
    while (!rest.empty() && !lost_) {
        // The first byte tells them apart: a record's is the low byte of its size, never 1.
        const bool is_pdu = pdu_bytes_left_ > 0 || rest.front() == pdu_hdr::known_version;
        const std::size_t taken = is_pdu ? take_pdu_bytes(rest) : take_record(rest);
        if (taken == 0)
            break;
        rest = rest.subspan(taken);
    }
    passed_on_ = lost_ ? held_.size() : held_.size() - rest.size();
    return chunks_;
}

std::size_t Splitter::take_pdu_bytes(ByteView data)
{
    if (pdu_bytes_left_ == 0) {
        if (data.size() < sizeof(pdu_hdr))
            return 0;
        const pdu_hdr header = agentx::header_of(data);
        pdu_type_ = header.type;
        pdu_bytes_left_ = agentx::pdu_size(header);
    }

    const auto has_room = [](const Chunk& chunk) {
        return chunk.kind == Chunk::Kind::agentx && !chunk.ends_session &&
               chunk.data.size() < carrier_capacity;
    };
    // A chunk's bytes lie together in held_: each taking begins where the one before ended.
    if (chunks_.empty() || !has_room(chunks_.back()))
        chunks_.push_back({Chunk::Kind::agentx, data.first(0), pdu_type_});

    Chunk& chunk = chunks_.back();
    const std::size_t count =
        std::min({data.size(), pdu_bytes_left_, carrier_capacity - chunk.data.size()});
    chunk.data = ByteView(chunk.data.data(), chunk.data.size() + count);
    pdu_bytes_left_ -= count;
    chunk.ends_session = pdu_bytes_left_ == 0 && pdu_type_ == agentx::PduType::close;
    return count;
}

std::size_t Splitter::take_record(ByteView data)
{
    const auto header = bytes::read<pkt_hdr>(data);
    if (data.size() < sizeof header)
        return 0;
    lost_ = header.cmdno != pkt_0096::command || header.pktsize < sizeof header ||
            header.pktsize > max_packet_size;
    if (lost_ || data.size() < header.pktsize)
        return 0;
    chunks_.push_back({Chunk::Kind::record, data.first(header.pktsize)});
    return header.pktsize;
}
