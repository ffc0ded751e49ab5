#include "woxd/snmp/ber.h"

#include <utility>

namespace travine::ber {
namespace {

// The top bit marks a negative number, a length of several bytes and an arc that goes on.
constexpr std::uint8_t top_bit = 0x80;
constexpr std::uint8_t low_bits = 0x7F;
// The first two arcs x and y of an identifier travel as one, 40x + y.
constexpr std::uint64_t arcs_per_root = 40;
constexpr std::uint64_t last_root = 2;

constexpr std::size_t longest_oid_written = 72; // bytes
constexpr std::size_t longest_oid_read = 64;    // arcs

// The shortest two's complement; `number` is sign-extended when `negative`.
Bytes number_content(std::uint64_t number, bool negative)
{
    const std::uint8_t sign = negative ? 0xFF : 0x00;
    Bytes content{sign};
    for (int shift = 56; shift >= 0; shift -= 8)
        content.push_back(static_cast<std::uint8_t>(number >> shift));
    while (content.size() > 1 && content[0] == sign && (content[1] & top_bit) == (sign & top_bit))
        content.erase(content.begin());
    return content;
}

void append_arc(Bytes& content, std::uint64_t arc, std::uint8_t goes_on = 0)
{
    if (arc > low_bits)
        append_arc(content, arc >> 7, top_bit);
    content.push_back((arc & low_bits) | goes_on);
}

Bytes oid_content(const Oid& oid)
{
    if (oid.len() < 2)
        return {0};
    Bytes content;
    append_arc(content, arcs_per_root * oid[0] + oid[1]);
    for (const std::uint32_t arc : oid.oidval().subspan(2))
        append_arc(content, arc);
    return content;
}

} // namespace

void Writer::value(const SnmpSyntax& value)
{
    const auto tag = static_cast<std::uint8_t>(get_syntax(value));
    if (const auto* integer = std::get_if<SnmpInt32>(&value)) {
        element(tag, number_content(std::int64_t{integer->value}, integer->value < 0));
    } else if (const auto number = number_in(value)) {
        element(tag, number_content(*number, false));
    } else if (const auto* counter = std::get_if<Counter64>(&value)) {
        element(tag, number_content(counter->value, false));
    } else if (const auto* oid = std::get_if<Oid>(&value)) {
        const Bytes content = oid_content(*oid);
        ok_ = ok_ && content.size() <= longest_oid_written;
        element(tag, content);
    } else {
        element(tag, octets_in(value).value_or(ByteView()));
    }
}

void Writer::nest(std::uint8_t tag, const Writer& content)
{
    ok_ = ok_ && content.ok_;
    element(tag, content.data_);
}

void Writer::long_sequence(const Writer& content)
{
    ok_ = ok_ && content.ok_;
    element(sequence, content.data_, true);
}

void Writer::element(std::uint8_t tag, ByteView content, bool long_form)
{
    const std::size_t length = content.size();
    ok_ = ok_ && length <= UINT16_MAX;
    data_.push_back(tag);
    if (long_form || length > UINT8_MAX) {
        data_.push_back(top_bit | 2);
        data_.push_back(static_cast<std::uint8_t>(length >> 8));
    } else if (length > low_bits) {
        data_.push_back(top_bit | 1);
    }
    data_.push_back(static_cast<std::uint8_t>(length));
    bytes::append(data_, content);
}

Reader Reader::enter(std::uint8_t tag)
{
    require(next_tag() == tag);
    return {take_element(), ok_};
}

SnmpSyntax Reader::value()
{
    const auto syntax = static_cast<Syntax>(next_tag());
    const ByteView content = take_element();
    switch (syntax) {
    case Syntax::integer:
        return SnmpInt32{static_cast<std::int32_t>(number(content, true))};
    case Syntax::counter32:
        return Counter32{number(content, false)};
    case Syntax::gauge32:
        return Gauge32{number(content, false)};
    case Syntax::time_ticks:
        return TimeTicks{number(content, false)};
    case Syntax::unsigned32:
        return SnmpUInt32{number(content, false)};
    case Syntax::octets:
    case Syntax::opaque:
        return OctetStr(content);
    case Syntax::oid:
        return oid(content);
    case Syntax::ip_address:
        require(content.size() == IpAddress().data().size());
        return IpAddress(content);
    default:
        return Null{};
    }
}

ByteView Reader::take(std::size_t count)
{
    require(count <= rest_.size());
    if (!ok_)
        return {};
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
}

ByteView Reader::take_element()
{
    const auto first = bytes::read<std::uint8_t>(take(2), 1);
    if (!(first & top_bit))
        return take(first);

    const std::size_t length_size = first & low_bits; // 0 is the indefinite form, which SNMP bans
    require(length_size >= 1 && length_size <= sizeof(std::uint32_t));
    std::size_t length = 0;
    for (const std::uint8_t byte : take(length_size))
        length = length << 8 | byte;
    return take(length);
}

std::uint32_t Reader::number(ByteView content, bool is_signed)
{
    constexpr std::size_t size = sizeof(std::uint32_t);
    const auto first = bytes::read<std::uint8_t>(content);
    require(!content.empty() && content.size() <= (first == 0 && !is_signed ? size + 1 : size));
    std::uint32_t result = is_signed && (first & top_bit) ? UINT32_MAX : 0;
    for (const std::uint8_t byte : content)
        result = result << 8 | byte;
    return result;
}

Oid Reader::oid(ByteView content)
{
    require(content.empty() || !(content.back() & top_bit));
    Oid result;
    std::uint64_t arc = 0;
    for (const std::uint8_t byte : content) {
        arc = arc << 7 | (byte & low_bits);
        require(arc <= UINT32_MAX);
        if (byte & top_bit)
            continue;
        if (!result.valid()) {
            const std::uint64_t root = std::min(arc / arcs_per_root, last_root);
            result += static_cast<std::uint32_t>(root);
            arc -= root * arcs_per_root;
        }
        result += static_cast<std::uint32_t>(std::exchange(arc, 0));
    }
    require(result.len() <= longest_oid_read);
    return result;
}

} // namespace travine::ber
