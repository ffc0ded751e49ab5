// The object identifier, and the identifiers that notifications are built from.
#pragma once

#include "woxd/snmp/syntax.h"

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travine {

// Ordered by its sub-identifiers, a prefix before its extensions. An empty one is invalid.
class Oid {
public:
    using Arcs = std::span<const std::uint32_t>;

    Oid() = default;
    explicit Oid(Arcs arcs) : arcs_(arcs.begin(), arcs.end()) {}
    // Dotted decimal, with or without a leading dot; any other text gives an empty identifier.
    explicit Oid(std::string_view dotted);
    Oid(const char* dotted) : Oid(std::string_view(dotted)) {}

    bool valid() const { return !arcs_.empty(); }
    Arcs oidval() const { return arcs_; }
    std::size_t len() const { return arcs_.size(); }
    std::uint32_t operator[](std::size_t at) const { return at < len() ? arcs_[at] : 0; }

    Oid& operator+=(std::uint32_t arc);
    Oid& operator+=(Oid more);
    // Removes the last `n` sub-identifiers, if there are that many.
    void trim(std::size_t n = 1);

    // Order by the first `n` sub-identifiers, and by the last `n` (less when either lacks them).
    std::strong_ordering nCompare(std::size_t n, const Oid& other) const;
    std::strong_ordering RnCompare(std::size_t n, const Oid& other) const;
    bool starts_with(const Oid& prefix) const { return slice(0, prefix.len()) == prefix; }
    friend auto operator<=>(const Oid&, const Oid&) = default; // NOLINT(modernize-use-nullptr)

    static constexpr Syntax get_syntax() { return Syntax::oid; }
    // All sub-identifiers; the last `n`; `n` from `start`, which counts from 1.
    std::string get_printable() const;
    std::string get_printable(std::size_t n) const;
    std::string get_printable(std::size_t start, std::size_t n) const;

private:
    Oid slice(std::size_t offset, std::size_t count) const;
    Oid last(std::size_t count) const;

    std::vector<std::uint32_t> arcs_;
};

inline const Oid sysUpTimeOid = "1.3.6.1.2.1.1.3.0";
inline const Oid snmpTrapOid = "1.3.6.1.6.3.1.1.4.1.0";
inline const Oid snmpTrapEnterpriseOid = "1.3.6.1.6.3.1.1.4.3.0";

inline const Oid snmpTrapsOid = "1.3.6.1.6.3.1.1.5";
inline const Oid coldStartOid = "1.3.6.1.6.3.1.1.5.1";
inline const Oid warmStartOid = "1.3.6.1.6.3.1.1.5.2";
inline const Oid linkDownOid = "1.3.6.1.6.3.1.1.5.3";
inline const Oid linkUpOid = "1.3.6.1.6.3.1.1.5.4";
inline const Oid authenticationFailureOid = "1.3.6.1.6.3.1.1.5.5";
inline const Oid egpNeighborLossOid = "1.3.6.1.6.3.1.1.5.6";

} // namespace travine
