// Object identifiers and the typed values that are served under them.
#pragma once

#include "common/util/bytes.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace mib {

using Oid = std::vector<std::uint32_t>;

Oid join(Oid head, const Oid& tail);
// Under 1.3.6.1.2.1.
Oid mib2(const Oid& arcs);
// Under 1.3.6.1.4.1.232.
Oid enterprise(const Oid& arcs);

// The identifier that stands for "not known".
inline Oid zeroDotZero()
{
    return {0, 0};
}

// The instance that a row with these index values answers under.
template <std::integral... Parts>
Oid index(Parts... parts)
{
    return {static_cast<std::uint32_t>(parts)...};
}

// The types by their BER tags.
enum class Type : std::uint8_t {
    integer = 0x02,
    octets = 0x04,
    object_id = 0x06,
    ip_address = 0x40,
    counter = 0x41,
    gauge = 0x42,
    timeticks = 0x43,
};

struct Value {
    Type type;
    std::variant<long, std::string, Oid> content;
};

struct Varbind {
    Oid name;
    Value value;
};
using Varbinds = std::vector<Varbind>;

// Makes a value of one type out of plain data. Given a data member or a function instead, it makes
// a function that fetches the data when it is asked for:
//
//     mib::integer(2)
//     mib::octets(&Row::model)
//     mib::gauge([](const Row& row) { return row.blocks / 2048; })
//
// Numbers keep their low 32 bits, so -1 as a counter or gauge is 4294967295. Octets are a text or
// any run of bytes; an IP address is its four octets.
template <Type type>
struct Syntax {
    template <class T>
    auto operator()(const T& source) const
    {
        if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
            static_assert(type == Type::integer || type >= Type::counter);
            using Wire = std::conditional_t<type == Type::integer, std::int32_t, std::uint32_t>;
            return Value{type, long{static_cast<Wire>(source)}};
        } else if constexpr (std::is_same_v<T, Oid>) {
            static_assert(type == Type::object_id);
            return Value{type, source};
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            static_assert(type == Type::octets);
            return Value{type, std::string(source)};
        } else if constexpr (std::is_convertible_v<const T&, ByteView>) {
            static_assert(type == Type::octets || type == Type::ip_address);
            return Value{type, std::string(std::begin(source), std::end(source))};
        } else {
            return [fetch = source](const auto&... row) -> Value {
                return Syntax{}(std::invoke(fetch, row...));
            };
        }
    }
};

inline constexpr Syntax<Type::integer> integer;
inline constexpr Syntax<Type::octets> octets;
inline constexpr Syntax<Type::object_id> object_id;
inline constexpr Syntax<Type::ip_address> ip_address;
inline constexpr Syntax<Type::counter> counter;
inline constexpr Syntax<Type::gauge> gauge;
inline constexpr Syntax<Type::timeticks> timeticks;

// A numbered source of values, fixed or fetched: a table's column, or a group's scalar.
template <class... Row>
struct Numbered {
    Numbered(std::uint32_t arc, std::function<Value(const Row&...)> fetch)
        : number(arc), read(std::move(fetch))
    {
    }
    Numbered(std::uint32_t arc, const Value& fixed)
        : Numbered(arc, [fixed](const Row&...) { return fixed; })
    {
    }

    std::uint32_t number;
    std::function<Value(const Row&...)> read;
};

} // namespace mib
