#include "common/mib/transport.h"

#include "common/channel/agentx.h"
#include "common/mib/library.h"
#include "common/util/socket.h"

#include <net-snmp/library/snmpUnixDomain.h>

#include <sys/un.h>

#include <endian.h>

#include <array>
#include <chrono>
#include <map>

namespace mib {
namespace {

using agentx::pdu_hdr;
using agentx::PduType;

// 1.3.6.1.4.1.232.11.2.2.4.0.25, the first five arcs being the prefix 4.
constexpr std::uint8_t sysoid_prefix = 4;
constexpr std::array<std::uint32_t, 8> yvk_version_sysoid{1, 232, 11, 2, 2, 4, 0, 25};
constexpr std::string_view description = "YVK VMware AgentX sub-agent";

struct [[gnu::packed]] OpenPayload {
    std::uint8_t timeout;
    std::uint8_t reserved[3];
    std::uint8_t n_subid;
    std::uint8_t prefix;
    std::uint8_t include;
    std::uint8_t id_reserved;
    std::uint32_t id[yvk_version_sysoid.size()];
    std::uint32_t description_length;
    char description[28]; // padded to a multiple of four
};
static_assert(sizeof(OpenPayload) == 72);

struct [[gnu::packed]] ResponsePayload {
    static constexpr std::uint16_t noError = 0;
    static constexpr std::uint16_t notWritable = 17;
    static constexpr std::uint16_t notOpen = 257;

    std::uint32_t sysUpTime;
    std::uint16_t error;
    std::uint16_t index;
};
static_assert(sizeof(ResponsePayload) == 8 && offsetof(ResponsePayload, error) == 4 &&
              offsetof(ResponsePayload, index) == 6);

// The library has one connection to the master at a time.
struct Connection {
    int socket = -1;
    int (*close)(netsnmp_transport*) = nullptr;
    agentx::PduStream input;
    std::optional<pdu_hdr> unanswered; // the request that the library is blocked on
    // Registers by packet, until the master answers them, which may be after the library gave up.
    std::map<std::uint32_t, Oid> registers_unanswered;
    std::vector<Oid> refused; // subtrees whose Register was refused, or is yet to be sent
} connection;

std::function<void(ByteView)> notify_copier;

// The library logs each refused Register. The first of a wait for them all to be taken says what
// there is to say; a master that keeps refusing would otherwise fill the log.
bool refusal_logged = false;

// The subtree that a Register names, or nothing when the PDU is too short to name one.
Oid subtree_of(ByteView pdu, const pdu_hdr& header)
{
    constexpr std::uint8_t non_default_context = 0x08;
    constexpr std::size_t range_fields = 4; // timeout, priority, range_subid, reserved
    constexpr std::size_t oid_header = 4;   // n_subid, prefix, include, reserved
    constexpr std::array<std::uint32_t, 4> internet{1, 3, 6, 1};

    const auto word = [&](std::size_t offset) {
        const auto value = bytes::read<std::uint32_t>(pdu, offset);
        return header.flags & pdu_hdr::network_byte_order ? be32toh(value) : value;
    };
    std::size_t offset = sizeof header;
    if (header.flags & non_default_context)
        offset += sizeof(std::uint32_t) + (word(offset) + 3) / 4 * 4;
    offset += range_fields;
    if (offset + oid_header > pdu.size())
        return {};
    const std::size_t count = pdu[offset];
    const std::uint8_t prefix = pdu[offset + 1];
    offset += oid_header;
    if (offset + count * sizeof(std::uint32_t) > pdu.size())
        return {};

    Oid subtree;
    if (prefix != 0) {
        subtree.assign(internet.begin(), internet.end());
        subtree.push_back(prefix);
    }
    for (std::size_t i = 0; i < count; ++i)
        subtree.push_back(word(offset + i * sizeof(std::uint32_t)));
    return subtree;
}

Bytes assemble(pdu_hdr header, PduType type, ByteView payload)
{
    header.type = type;
    header.flags = 0; // our byte order, and no context
    header.payload_length = payload.size();
    return bytes::join({bytes::of(header), payload});
}

Bytes our_open(const pdu_hdr& header)
{
    const std::chrono::microseconds timeout(
        netsnmp_ds_get_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT));

    OpenPayload payload{};
    payload.timeout = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    payload.n_subid = yvk_version_sysoid.size();
    payload.prefix = sysoid_prefix;
    for (std::size_t i = 0; i < yvk_version_sysoid.size(); ++i)
        payload.id[i] = yvk_version_sysoid[i];
    payload.description_length = description.size();
    bytes::store(payload.description, description);
    return assemble(header, PduType::open, bytes::of(payload));
}

int send_pdu(netsnmp_transport* transport, const void* data, int size, void** /*opaque*/,
             int* /*opaque_size*/)
{
    const ByteView pdu(static_cast<const std::uint8_t*>(data), size);
    const pdu_hdr header = agentx::header_of(pdu);
    if (header.type == PduType::notify)
        notify_copier(pdu);
    // One that the master has not answered while the library waited: the way to it is stuck, and
    // each of the others would hold the library up as long. They wait for the next try.
    if (header.type == PduType::register_subtree && !connection.registers_unanswered.empty()) {
        connection.refused.push_back(subtree_of(pdu, header));
        return -1;
    }

    const bool sent = header.type == PduType::open
                          ? unix_socket::send_all(transport->sock, our_open(header))
                          : unix_socket::send_all(transport->sock, pdu);
    if (sent && header.type != PduType::notify && header.type != PduType::response)
        connection.unanswered = header;
    if (sent && header.type == PduType::register_subtree)
        connection.registers_unanswered[header.packetID] = subtree_of(pdu, header);
    return sent ? size : -1;
}

Bytes response_to(const pdu_hdr& request, std::uint16_t error, std::uint16_t index)
{
    const ResponsePayload response{0, error, index};
    return assemble(request, PduType::response, bytes::of(response));
}

// Nothing here is writable, and the master holds every other request back until a Set is answered.
// So the test of a Set fails at its first variable, and the commit or undo that a master may still
// send finds nothing to do. The cleanup that ends a Set is never answered.
void answer_set(int socket, const pdu_hdr& request)
{
    constexpr std::uint16_t first_varbind = 1;
    switch (request.type) {
    case PduType::test_set:
        unix_socket::send_all(socket,
                              response_to(request, ResponsePayload::notWritable, first_varbind));
        break;
    case PduType::commit_set:
    case PduType::undo_set:
        unix_socket::send_all(socket, response_to(request, ResponsePayload::noError, 0));
        break;
    default:
        break;
    }
}

// Notes a Register that the master refused, to be sent again. The library is given the answer, and
// logs it, only when it is the first refusal since all registrations were last taken.
void note_answer_to_register(Bytes& response, Oid subtree)
{
    constexpr std::size_t error_at = sizeof(pdu_hdr) + offsetof(ResponsePayload, error);
    if (response.size() < error_at + sizeof(std::uint16_t) ||
        bytes::read<std::uint16_t>(response, error_at) == ResponsePayload::noError)
        return;
    connection.refused.push_back(std::move(subtree));
    if (std::exchange(refusal_logged, true)) {
        // Zero in either byte order.
        response[error_at] = 0;
        response[error_at + 1] = 0;
    }
}

// The PDUs among `data` that the library is to see. Set requests are answered here.
Bytes admit(int socket, ByteView data)
{
    Bytes admitted;
    for (Bytes& pdu : connection.input.feed(data)) {
        const pdu_hdr header = agentx::header_of(pdu);
        switch (header.type) {
        case PduType::response:
            if (const auto found = connection.registers_unanswered.find(header.packetID);
                found != connection.registers_unanswered.end()) {
                note_answer_to_register(pdu, std::move(found->second));
                connection.registers_unanswered.erase(found);
            }
            if (connection.unanswered && connection.unanswered->packetID == header.packetID)
                connection.unanswered.reset();
            [[fallthrough]];
        case PduType::get:
        case PduType::get_next:
        case PduType::get_bulk:
            bytes::append(admitted, pdu);
            break;
        case PduType::test_set:
        case PduType::commit_set:
        case PduType::undo_set:
        case PduType::cleanup_set:
            answer_set(socket, header);
            break;
        default:
            break;
        }
    }
    return admitted;
}

// When the library meets the end of the connection while it is blocked on a request, it starts one
// more reconnection timer beside the one that is running; with a woxd that keeps hanging up they
// would double every period. So the request is refused first, and the end is seen afterwards.
Bytes refuse_unanswered()
{
    const std::optional<pdu_hdr> request = std::exchange(connection.unanswered, std::nullopt);
    if (!request)
        return {};
    return response_to(*request, ResponsePayload::notOpen, 0);
}

int receive_pdus(netsnmp_transport* transport, void* buffer, int size, void** opaque,
                 int* opaque_size)
{
    *opaque = nullptr;
    *opaque_size = 0;

    // The library's buffer also has to take the bytes that were held back last time.
    auto* const room = static_cast<std::uint8_t*>(buffer);
    const std::size_t capacity = size;
    const std::size_t held = std::min(connection.input.pending(), capacity);
    const ssize_t count = ::recv(transport->sock, room, capacity - held, 0);

    Bytes result;
    if (count > 0) {
        result = admit(transport->sock, {room, static_cast<std::size_t>(count)});
        if (connection.input.lost())
            ::shutdown(transport->sock, SHUT_RDWR);
        if (result.empty())
            transport->flags |= NETSNMP_TRANSPORT_FLAG_EMPTY_PKT; // or 0 would mean the end
    } else {
        ::shutdown(transport->sock, SHUT_RDWR);
        result = refuse_unanswered();
    }
    result.resize(std::min(result.size(), capacity));
    std::ranges::copy(result, room);
    return static_cast<int>(result.size());
}

// The library may close a transport twice, the second time after it has opened the next one.
int close_connection(netsnmp_transport* transport)
{
    if (transport->sock == connection.socket)
        connection.socket = -1;
    return connection.close(transport);
}

netsnmp_transport* connect_to_master(const char* path, int local, const char* /*default_path*/)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bytes::store(address.sun_path, path ? path : "");
    netsnmp_transport* transport = netsnmp_unix_transport(&address, local);
    if (!transport)
        return nullptr;

    ::fcntl(transport->sock, F_SETFD, FD_CLOEXEC);
    connection = {transport->sock, transport->f_close, {}, std::nullopt, {}, {}};
    transport->f_send = send_pdu;
    transport->f_recv = receive_pdus;
    transport->f_close = close_connection;
    return transport;
}

} // namespace

void install_transport(std::function<void(ByteView)> copy_notify)
{
    notify_copier = std::move(copy_notify);

    // A target that begins with '/' always goes to the first domain with the prefix "unix".
    static constexpr std::array<oid, 9> name{TRANSPORT_DOMAIN_LOCAL};
    static netsnmp_tdomain domain{};
    netsnmp_clear_tdomain_list();
    std::array<const char*, 2> prefixes{"unix", nullptr};
    domain.name = name.data();
    domain.name_length = name.size();
    // The library frees the prefix list at shutdown.
    domain.prefix = static_cast<const char**>(netsnmp_memdup(prefixes.data(), sizeof prefixes));
    domain.f_create_from_tstring_new = connect_to_master;
    netsnmp_tdomain_register(&domain);
}

int transport_socket()
{
    return connection.socket;
}

std::vector<Oid> take_refused_registrations()
{
    return std::exchange(connection.refused, {});
}

bool registrations_taken()
{
    return connection.refused.empty() && connection.registers_unanswered.empty();
}

bool registration_unanswered()
{
    return !connection.registers_unanswered.empty();
}

void hang_up()
{
    if (connection.socket < 0)
        return;
    connection.unanswered.reset(); // the library has stopped waiting for it
    ::shutdown(connection.socket, SHUT_RDWR);
}

void wait_for_registrations_is_over()
{
    refusal_logged = false;
}

} // namespace mib
