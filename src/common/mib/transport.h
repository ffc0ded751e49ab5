// The transport beneath the library's AgentX session. Every PDU passes through it, which is how a
// stock library comes to send our Open, to copy notifications and to refuse Set requests.
#pragma once

#include "common/mib/value.h"
#include "common/util/bytes.h"

#include <functional>

namespace mib {

// Takes the place of the library's own transports. `copy_notify` is given each Notify PDU, as
// encoded, before the master is.
void install_transport(std::function<void(ByteView)> copy_notify);

// The socket of the connection to the master, or -1.
int transport_socket();

// The subtrees whose Register the master has refused on this connection since the last call, with
// those that were not sent because an earlier one went unanswered.
std::vector<Oid> take_refused_registrations();
// Whether the master has taken every Register of this connection.
bool registrations_taken();
// Whether a Register has had no answer, though the library has stopped waiting for one.
bool registration_unanswered();
// Ends the connection; the library opens the next one as after any loss.
void hang_up();
// Once all are taken, the next refusal is logged again.
void wait_for_registrations_is_over();

} // namespace mib
