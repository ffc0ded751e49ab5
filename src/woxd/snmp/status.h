// What Travine's operations return, and the texts for it.
#pragma once

namespace travine {

// Negative codes are the library's own; the others are SNMP error statuses, as an agent sends them.
enum class Status : int {
    success = 0,
    failed = -1,
    resource_unavailable = -2,
    internal_error = -3,
    unsupported = -4,
    timeout = -5,
    response = -6,
    notification = -7,
    session_closed = -8,
    invalid = -10,
    invalid_pdu = -11,
    invalid_target = -12,
    invalid_callback = -13,
    invalid_request_id = -14,
    invalid_notify_id = -15,
    transport_unsupported = -20,
    transport_in_use = -21,
    transport_failed = -22,

    wrong_length = 8,
    wrong_encoding = 9,
};

const char* error_msg(Status status);

} // namespace travine
