// A short cut for yvkd: the processor itself listens where woxd would, with no channel between.
#include "sim/mp/agentx.h"
#include "sim/mp/command.h"
#include "sim/mp/events.h"

#include <sys/socket.h>

namespace sim {
namespace {

constexpr char agentx_version = 1;
constexpr std::size_t record_size = 264;

// The master would choke on the configuration-change records that come between the PDUs.
void sort_out(std::string& stream, AgentxLink& link)
{
    while (!stream.empty()) {
        if (stream[0] == agentx_version) {
            const Packet pdu = take_pdu(stream);
            if (pdu.bytes.empty())
                return;
            link.from_host(pdu.bytes);
        } else {
            if (stream.size() < record_size)
                return;
            note_configuration_change({stream.substr(0, record_size)});
            stream.erase(0, record_size);
        }
    }
}

void serve(const std::shared_ptr<Connection>& host)
{
    const auto link = std::make_shared<AgentxLink>();
    link->to_host = [host](const Packet& pdu) { host->send(pdu.bytes); };
    link->on_master_lost = [host] { host->close(); };
    host->on_data = [link, stream = std::string()](const std::string& bytes) mutable {
        sort_out(stream += bytes, *link);
    };
    if (!link->connect())
        host->close();
}

std::string attach(const Words& /*arguments*/)
{
    Connection::listen("/var/agentx/bmc", SOCK_STREAM, serve);
    return "";
}

const Command command("attach", "let yvkd reach snmpd without woxd", attach);

} // namespace
} // namespace sim
