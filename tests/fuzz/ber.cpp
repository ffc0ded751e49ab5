// Travine's reading of SNMP messages.
#include "fuzz/input.h"
#include "woxd/snmp/message.h"

using namespace travine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SnmpMessage received;
    if (received.load(fuzz::bytes(data, size)) != Status::success)
        return 0;
    Pdu pdu;
    OctetStr community;
    snmp_version version{};
    if (received.unload(pdu, community, version) != Status::success)
        return 0;
    for (const Vb& vb : pdu.get_vblist()) {
        vb.get_printable_oid();
        vb.get_printable_value();
    }

    // A message that was read can be written again, and then reads as the same kind of message.
    // Its bindings may differ: requests go out with names only, SNMPv2 notifications with their
    // identifier and time stamp in front, and an identifier shorter than two sub-identifiers as
    // 0.0.
    SnmpMessage again;
    again.load(pdu, community, version);
    if (!again.valid())
        return 0;
    Pdu reread;
    OctetStr reread_community;
    snmp_version reread_version{};
    fuzz::expect(again.unload(reread, reread_community, reread_version) == Status::success &&
                 reread_community == community && reread_version == version &&
                 reread.pdu_type == pdu.pdu_type);
    return 0;
}
