#include "common/channel/agentx.h"

#include "common/util/files.h"

#include <endian.h>

namespace agentx {

pdu_hdr header_of(ByteView pdu)
{
    auto header = bytes::read<pdu_hdr>(pdu);
    if (header.flags & pdu_hdr::network_byte_order) {
        header.sessionID = be32toh(header.sessionID);
        header.transactionID = be32toh(header.transactionID);
        header.packetID = be32toh(header.packetID);
        header.payload_length = be32toh(header.payload_length);
    }
    return header;
}

std::vector<Bytes> PduStream::feed(ByteView data)
{
    bytes::append(pending_, data);
    lost_ = false;

    std::vector<Bytes> pdus;
    ByteView rest = pending_;
    while (rest.size() >= sizeof(pdu_hdr)) {
        const pdu_hdr header = header_of(rest);
        const std::size_t size = pdu_size(header);
        lost_ = header.version != pdu_hdr::known_version || size > max_pdu_size;
        if (lost_ || size > rest.size())
            break;
        pdus.push_back(bytes::copy(rest.first(size)));
        rest = rest.subspan(size);
    }
    pending_ = lost_ ? Bytes() : bytes::copy(rest);
    return pdus;
}

} // namespace agentx

bool wox_rev_running()
{
    return files::exists(agentx::wox_rev_file);
}
