// The variable binding, and the PDU that carries a list of them.
#pragma once

#include "woxd/snmp/value.h"

#include <span>
#include <vector>

namespace travine {

struct Vb {
    Oid oid;
    SnmpSyntax value{};
    // What an agent answers in place of a value: noSuchObject, noSuchInstance or endOfMibView.
    std::optional<Syntax> exception_status{};

    template <class T>
    std::optional<T> get_value() const
    {
        return convert<T>(value);
    }
    void set_null() { value = Null{}; }
    void free_vb() { *this = {oid}; }

    bool valid() const { return oid.valid() && travine::valid(value); }
    Syntax get_syntax() const { return exception_status.value_or(travine::get_syntax(value)); }
    std::string get_printable_oid() const { return oid.get_printable(); }
    std::string get_printable_value() const { return get_printable(value); }
    bool operator==(const Vb&) const = default;
};

enum class PduType : std::uint8_t {
    get = 0xA0,
    get_next = 0xA1,
    response = 0xA2,
    set = 0xA3,
    trap_v1 = 0xA4,
    get_bulk = 0xA5,
    inform = 0xA6,
    trap_v2 = 0xA7,
};

class Pdu {
public:
    static constexpr std::size_t max_vbs = 25;

    Pdu() = default;
    // Invalid and empty when given too many bindings.
    explicit Pdu(std::vector<Vb> vbs) { validity_ = set_vblist(std::move(vbs)); }

    bool valid() const { return validity_; }

    // A binding for which there is no room is ignored.
    Pdu& operator+=(Vb vb);
    std::span<const Vb> get_vblist() const { return vbs_; }
    std::size_t get_vb_count() const { return vbs_.size(); }
    std::optional<Vb> get_vb(std::size_t index) const;

    // These change nothing and return false when asked for more than the PDU has or can hold.
    bool set_vblist(std::vector<Vb> vbs);
    bool set_vb(Vb vb, std::size_t index);
    bool delete_vb(std::size_t index);
    bool trim(std::size_t count = 1);

    PduType pdu_type = PduType::get;
    std::int32_t request_id = 0;
    // A get-bulk has its non-repeaters and max-repetitions in these two.
    std::int32_t error_status = 0;
    std::int32_t error_index = 0;

    TimeTicks notify_timestamp;
    Oid notify_id;
    Oid notify_enterprise;
    IpAddress agent_addr; // of an SNMPv1 trap

private:
    std::vector<Vb> vbs_;
    bool validity_ = true;
};

} // namespace travine
