#include "woxd/snmp/transport.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace travine {
namespace {

constexpr std::size_t largest_datagram = 2048;

sockaddr_in socket_address(const UdpAddress& address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr = bytes::read<in_addr>(address.data());
    result.sin_port = htons(address.get_port());
    return result;
}

} // namespace

Fd open_udp_socket()
{
    return Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

bool bind_to_port(const Fd& socket, std::uint16_t port)
{
    const sockaddr_in any = socket_address({IpAddress(), port});
    return ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

bool send_snmp_request(int socket, ByteView message, const UdpAddress& destination)
{
    const sockaddr_in to = socket_address(destination);
    return ::sendto(socket, message.data(), message.size(), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0;
}

Status receive_snmp_response(int socket, Pdu& pdu)
{
    CTarget sender;
    const Status status = receive_snmp_notification(socket, pdu, sender);
    return status == Status::success ? Status{pdu.error_status} : status;
}

Status receive_snmp_notification(int socket, Pdu& pdu, CTarget& sender)
{
    std::array<std::uint8_t, largest_datagram> datagram;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t size =
        TEMP_FAILURE_RETRY(::recvfrom(socket, datagram.data(), datagram.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &from_size));
    if (size <= 0)
        return Status::transport_failed;
    if (from.sin_family != AF_INET)
        return Status::transport_unsupported;

    SnmpMessage message;
    if (message.load(ByteView(datagram).first(size)) != Status::success ||
        message.unload(pdu, sender.read_community, sender.version) != Status::success)
        return Status::failed;
    sender.write_community = sender.read_community;
    sender.my_address = UdpAddress(IpAddress(bytes::of(from.sin_addr)), ntohs(from.sin_port));
    return Status::success;
}

} // namespace travine
