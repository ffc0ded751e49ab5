// The Basic Encoding Rules, as far as SNMP uses them. Writer and reader remember a failure, so that
// a whole message is written or read first and checked once.
#pragma once

#include "woxd/snmp/value.h"

namespace travine::ber {

inline constexpr std::uint8_t sequence = 0x30;

class Writer {
public:
    void integer(std::int32_t number) { value(SnmpInt32{number}); }
    void value(const SnmpSyntax& value);
    // What `content` has written, as one element with the shortest header.
    void nest(std::uint8_t tag, const Writer& content);
    // The same as a SEQUENCE whose length takes two bytes, however small it is.
    void long_sequence(const Writer& content);

    bool ok() const { return ok_; }
    const Bytes& data() const { return data_; }

private:
    void element(std::uint8_t tag, ByteView content, bool long_form = false);

    Bytes data_;
    bool ok_ = true;
};

// After a failure, here or in a nested reader, everything reads as empty or zero.
class Reader {
public:
    Reader(ByteView data, bool& ok) : rest_(data), ok_(ok) {}

    bool more() const { return ok_ && !rest_.empty(); }
    std::uint8_t next_tag() const { return bytes::read<std::uint8_t>(rest_); }
    void require(bool condition) { ok_ = ok_ && condition; }

    // A reader of the next element's content.
    Reader enter(std::uint8_t tag);
    // A kind that Travine does not read gives Null.
    SnmpSyntax value();
    // The next value, which must be a T.
    template <class T>
    T read()
    {
        require(next_tag() == static_cast<std::uint8_t>(T::get_syntax()));
        return convert<T>(value()).value_or(T{});
    }
    std::int32_t integer() { return read<SnmpInt32>().value; }

private:
    ByteView take(std::size_t count);
    ByteView take_element();
    std::uint32_t number(ByteView content, bool is_signed);
    Oid oid(ByteView content);

    ByteView rest_;
    bool& ok_;
};

} // namespace travine::ber
