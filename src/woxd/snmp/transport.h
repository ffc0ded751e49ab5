// SNMP messages over UDP and IPv4.
#pragma once

#include "common/util/fd.h"
#include "woxd/snmp/target.h"

namespace travine {

inline constexpr std::uint16_t agent_port = 161;
inline constexpr std::uint16_t trap_port = 162;

Fd open_udp_socket();
bool bind_to_port(const Fd& socket, std::uint16_t port);

bool send_snmp_request(int socket, ByteView message, const UdpAddress& destination);

// Each reads one datagram: Status::transport_failed without one, Status::failed when it is no SNMP
// message. A response gives its error status; a notification also tells who sent it.
Status receive_snmp_response(int socket, Pdu& pdu);
Status receive_snmp_notification(int socket, Pdu& pdu, CTarget& sender);

} // namespace travine
