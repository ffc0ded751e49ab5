// yvkd writes two things on its connection: AgentX PDUs and, between them,
// host-configuration-change records. The splitter follows the lengths in their headers and cuts the
// stream into what goes into one channel packet each, however the bytes were divided among the
// receives.
#pragma once

#include "common/channel/agentx.h"

struct Chunk {
    enum class Kind { agentx, record };

    Kind kind;
    ByteView data;
    agentx::PduType first_type{}; // of the PDU that the first byte belongs to
    bool ends_session = false;    // the last byte is that of a Close
};

class Splitter {
public:
    // AgentX bytes come out as soon as their PDU's header is known; a record when it is whole. The
    // chunks and their bytes are the splitter's, and stay valid until the next feed.
    const std::vector<Chunk>& feed(ByteView data);

    // Whether the stream held something that is neither. There is no way back into step.
    bool lost() const { return lost_; }

private:
    std::size_t take_pdu_bytes(ByteView data);
    std::size_t take_record(ByteView data);

    // What was received and not yet passed on, behind what the last feed passed on.
    Bytes held_;
    std::size_t passed_on_ = 0;
    std::vector<Chunk> chunks_;
    std::size_t pdu_bytes_left_ = 0;
    agentx::PduType pdu_type_{};
    bool lost_ = false;
};
