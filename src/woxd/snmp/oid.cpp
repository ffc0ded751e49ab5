#include "woxd/snmp/oid.h"

#include "common/util/text.h"

#include <algorithm>

namespace travine {

Oid::Oid(std::string_view dotted)
{
    if (dotted.starts_with('.'))
        dotted.remove_prefix(1);
    for (const std::string_view piece : text::split(dotted, '.')) {
        const auto arc = text::whole_number<std::uint32_t>(piece);
        if (!arc) {
            arcs_.clear();
            return;
        }
        arcs_.push_back(*arc);
    }
}

Oid& Oid::operator+=(std::uint32_t arc)
{
    arcs_.push_back(arc);
    return *this;
}

Oid& Oid::operator+=(Oid more)
{
    arcs_.insert(arcs_.end(), more.arcs_.begin(), more.arcs_.end());
    return *this;
}

void Oid::trim(std::size_t n)
{
    if (n <= len())
        arcs_.resize(len() - n);
}

std::strong_ordering Oid::nCompare(std::size_t n, const Oid& other) const
{
    return slice(0, n) <=> other.slice(0, n);
}

std::strong_ordering Oid::RnCompare(std::size_t n, const Oid& other) const
{
    if (len() < n || other.len() < n)
        return std::strong_ordering::less;
    return last(n) <=> other.last(n);
}

std::string Oid::get_printable() const
{
    std::string dotted;
    for (const std::uint32_t arc : arcs_)
        dotted += text::format(dotted.empty() ? "%u" : ".%u", arc);
    return dotted;
}

std::string Oid::get_printable(std::size_t n) const
{
    return last(n).get_printable();
}

std::string Oid::get_printable(std::size_t start, std::size_t n) const
{
    return slice(start - 1, n).get_printable();
}

Oid Oid::slice(std::size_t offset, std::size_t count) const
{
    offset = std::min(offset, len());
    return Oid(oidval().subspan(offset, std::min(count, len() - offset)));
}

Oid Oid::last(std::size_t count) const
{
    return Oid(oidval().last(std::min(count, len())));
}

} // namespace travine
