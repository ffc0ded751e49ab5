#include "woxd/log.h"

#include "common/channel/agentx.h"
#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/text.h"
#include "woxd/packets.h"

namespace {

constexpr const char* reverse_identity = "woxd_rev";

struct {
    const char* identity = "woxd";
    bool debug_mode = false;
    bool debug_wrdx = false;
    bool debug_agentx = false;
} logging;

void dump_raw(ByteView data)
{
    constexpr int per_line = 16;
    const int count = static_cast<int>(data.size());
    const int remainder = count % per_line;
    debuglog("dump_raw(): size of buf is [%d], count1 [%d], count2 [%d]\n", count,
             count - remainder, remainder);

    for (; data.size() >= per_line; data = data.subspan(per_line))
        debuglog("%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  "
                 "%02x %02x %02x %02x\n",
                 data[0], data[1], data[2], data[3], data[4], data[5], data[6], data[7], data[8],
                 data[9], data[10], data[11], data[12], data[13], data[14], data[15]);

    std::string last_line;
    for (const std::uint8_t byte : data)
        last_line += text::format("%02x ", byte);
    if (!last_line.empty())
        debuglog("%s", last_line.c_str());
}

} // namespace

void log_as_reverse_instance()
{
    logging.identity = reverse_identity;
}

void woxlog(int priority, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    syslog_as(logging.identity, priority, format, arguments);
    va_end(arguments);
}

void init_debug_mode()
{
    logging.debug_mode = files::owned_by_root("/tmp/woxd.text");
    logging.debug_wrdx = files::owned_by_root("/tmp/wrdx.text");
    logging.debug_agentx = files::owned_by_root("/tmp/agentx.text");
}

void debuglog(const char* format, ...)
{
    if (!logging.debug_mode)
        return;
    va_list arguments;
    va_start(arguments, format);
    syslog_as(logging.identity, LOG_INFO, format, arguments);
    va_end(arguments);
}

void reverse_debuglog(const char* format, ...)
{
    if (!logging.debug_mode)
        return;
    va_list arguments;
    va_start(arguments, format);
    syslog_as(reverse_identity, LOG_INFO, format, arguments);
    va_end(arguments);
}

bool debug_mode()
{
    return logging.debug_mode;
}

bool debug_wrdx()
{
    return logging.debug_wrdx;
}

void dump_wrdx(ByteView packet, const char* heading)
{
    if (!logging.debug_wrdx)
        return;
    if (heading)
        debuglog("%s", heading);

    const auto head = bytes::read<pkt_agentx_resp>(packet);
    debuglog("WRDX:\n");
    debuglog(" pktsize = %d, seqno = %d, cmdno = %x, svc = %x\n", head.hdr.pktsize, head.hdr.seqno,
             head.hdr.cmdno, head.hdr.svc);
    debuglog(" errcode = %d, pktsize = %d, agentx_resp_len = %d\n", head.errcode, head.hdr.pktsize,
             head.agentx_resp_len);
}

void dump_agentx(ByteView data, const char* heading)
{
    if (!logging.debug_agentx)
        return;

    const agentx::pdu_hdr header = agentx::header_of(data);
    debuglog("%s", heading);
    debuglog("dump_agentx()\n");
    debuglog("AgentX: version = %d type = %d flags = %d payload_length = %d\n"
             "sessionID=%8x transactionID = %8x packetID = %8x\n",
             header.version, static_cast<int>(header.type), header.flags, header.payload_length,
             header.sessionID, header.transactionID, header.packetID);
    dump_raw(bytes::slice(data, 0, agentx::pdu_size(header)));
}
