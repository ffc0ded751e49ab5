// Network addresses, which are SMI values too. Each kind is parsed from a text and prints as one;
// addresses compare by what they print.
#pragma once

#include "common/util/bytes.h"
#include "woxd/snmp/syntax.h"

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace travine {

enum class AddressType { ip, ipx, udp, ipx_socket, mac, invalid };

template <AddressType type, std::size_t size>
struct Address {
    std::array<std::uint8_t, size> address_buffer{}; // in network order

    ByteView data() const { return address_buffer; }
    // Takes as many bytes as the address has.
    void set_data(ByteView data) { address_buffer = bytes::read<decltype(address_buffer)>(data); }
    // A position past the address gives its first byte.
    std::uint8_t operator[](std::size_t at) const { return address_buffer[at < size ? at : 0]; }

    unsigned hashFunction() const { return 0; }
    static constexpr AddressType get_type() { return type; }
    static constexpr Syntax get_syntax()
    {
        return type == AddressType::ip ? Syntax::ip_address : Syntax::octets;
    }
};

// "10.1.2.3", or a host name, which is looked up.
class IpAddress : public Address<AddressType::ip, 4> {
public:
    IpAddress() = default;
    explicit IpAddress(ByteView data) { set_data(data); }
    static std::optional<IpAddress> parse_address(std::string_view text);
    std::string get_printable() const;

    // The name that the address was made from, or else the one that the resolver has for it.
    // `status` is 0 or the resolver's error.
    const std::string& friendly_name(int& status);
    void mask(const IpAddress& netmask);

private:
    std::string iv_friendly_name_;
};

// "10.1.2.3:162" or "10.1.2.3/162"; without a port, port 0.
struct UdpAddress : Address<AddressType::udp, 6> {
    UdpAddress() = default;
    UdpAddress(const IpAddress& host, std::uint16_t port);
    static std::optional<UdpAddress> parse_address(std::string_view text);
    std::string get_printable() const;

    IpAddress ip() const { return IpAddress(data()); }
    std::uint16_t get_port() const;
    void set_port(std::uint16_t port);
};

// "00:11:22:aa:bb:cc".
struct MacAddress : Address<AddressType::mac, 6> {
    static std::optional<MacAddress> parse_address(std::string_view text);
    std::string get_printable() const;

    unsigned hashFunction() const;
};

// Network, separator and node: "0000abcd.001122aabbcc".
struct IpxAddress : Address<AddressType::ipx, 10> {
    char separator = '.';

    static std::optional<IpxAddress> parse_address(std::string_view text);
    std::string get_printable() const;

    MacAddress get_hostid() const;
};

// "0000abcd.001122aabbcc/36879"; without a socket, socket 0.
struct IpxSockAddress : Address<AddressType::ipx_socket, 12> {
    char separator = '.';

    IpxSockAddress() = default;
    IpxSockAddress(const IpxAddress& host, std::uint16_t socket);
    static std::optional<IpxSockAddress> parse_address(std::string_view text);
    std::string get_printable() const;

    IpxAddress ipx() const;
    std::uint16_t get_socket() const;
    void set_socket(std::uint16_t socket);
};

template <class T>
concept AnyAddress = std::is_same_v<decltype(std::declval<T>().get_type()), AddressType>;

// An address of whatever kind, or of none: then it is invalid and prints as an empty text.
class GenAddress {
public:
    GenAddress() = default;
    template <AnyAddress Kind>
    GenAddress(const Kind& address) : address_(address)
    {
    }
    explicit GenAddress(std::string_view text);
    // The kind that has this many bytes; six are a UDP address.
    explicit GenAddress(ByteView data);

    bool valid() const { return address_.has_value(); }
    AddressType get_type() const;
    Syntax get_syntax() const;
    ByteView data() const;
    std::string get_printable() const;

    // The address as that kind, gaining or losing a port or socket, if the kinds are related.
    std::optional<IpAddress> ip() const;
    std::optional<UdpAddress> udp() const;
    std::optional<IpxAddress> ipx() const;
    std::optional<IpxSockAddress> ipx_socket() const;
    std::optional<MacAddress> mac() const;

private:
    template <class Kind>
    std::optional<Kind> held() const;

    std::optional<std::variant<IpAddress, UdpAddress, IpxAddress, IpxSockAddress, MacAddress>>
        address_;
};

template <AnyAddress A>
std::strong_ordering operator<=>(const A& a, std::string_view text)
{
    return a.get_printable().compare(text) <=> 0;
}

template <AnyAddress A>
bool operator==(const A& a, std::string_view text)
{
    return a.get_printable() == text;
}

template <AnyAddress A, AnyAddress B>
std::strong_ordering operator<=>(const A& a, const B& b)
{
    return a.get_printable() <=> b.get_printable();
}

template <AnyAddress A, AnyAddress B>
bool operator==(const A& a, const B& b)
{
    return a.get_printable() == b.get_printable();
}

} // namespace travine
