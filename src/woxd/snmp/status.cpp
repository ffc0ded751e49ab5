#include "woxd/snmp/status.h"

#include <array>

namespace travine {
namespace {

constexpr const char* unknown_code = "Unknown error code";

// From -1 downwards.
constexpr std::array library_texts{
    "Travine: Operation failed",
    "Travine: Resource unavailable",
    "Travine: Internal error",
    "Travine: Unsupported function",
    "Travine: SNMP request timed out",
    "Travine: Received SNMP Response",
    "Travine: Received SNMP Notification (trap or inform)",
    "Travine: Closing session with outstanding requests",
    unknown_code,
    "Travine: Class not valid",
    "Travine: Invalid Pdu",
    "Travine: Invalid Target",
    "Travine: Invalid (null) Callback Function",
    "Travine: Invalid Request Id",
    "Travine: Invalid Notification Id",
    "Travine: SNMP Operation not supported on specified Target",
    "Travine: Invalid Object Identifier",
    "Travine: Invalid Address",
    "Travine: Agent indicates error in SNMP request",
    "Travine: Transport is not supported",
    "Travine: Transport is in use",
    "Travine: Transport operation failed",
    "Travine: Blocked Mode Shutdown",
};

// From 0 upwards.
constexpr std::array error_status_texts{
    "Success",
    "SNMP: Response PDU Too Big",
    "SNMP: Variable does not exist",
    "SNMP: Cannot modify variable: Bad Value",
    "SNMP: Cannot modify object, Read Only",
    "SNMP: Cannot perform operation, General Error",
    "SNMP: Cannot access variable, No Access",
    "SNMP: Cannot create/modify variable, Wrong Type",
    "SNMP: Cannot create/set variable, Wrong Length",
    "SNMP: Cannot create/set variable, Wrong Encoding",
    "SNMP: Cannot create/set variable, Wrong Value",
    "SNMP: Cannot create variable, Creation Not Allowed",
    "SNMP: Cannot create/set variable, Inconsistent Value",
    "SNMP: Cannot create/set variable, Resource Unavailable",
    "SNMP: Cannot create/set variable, Commit Failed",
    "SNMP: Cannot create/set variable, Undo Failed",
    "SNMP: Cannot perform operation, Authorization Error",
    "SNMP: Cannot create/set variable, Not Writable",
    "SNMP: Cannot create variable, Inconsistent Name",
};

} // namespace

const char* error_msg(Status status)
{
    const long code = static_cast<int>(status);
    if (code < 0)
        return -code <= std::ssize(library_texts) ? library_texts[-code - 1] : unknown_code;
    return code < std::ssize(error_status_texts) ? error_status_texts[code]
                                                 : "SNMP: Unknown Error Status";
}

} // namespace travine
