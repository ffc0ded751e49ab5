#include "woxd/snmp/address.h"

#include "common/util/text.h"

#include <netdb.h>
#include <netinet/in.h>

namespace travine {
namespace {

constexpr std::size_t longest_text = 30; // of a dotted or a MAC address, blanks included
constexpr std::size_t longest_ipx_text = 29;
constexpr std::size_t longest_udp_text = 79;
constexpr std::size_t ipx_network_size = 4;

// A port and an IPX socket are the last two bytes of their address.
std::uint16_t last_word(ByteView address)
{
    return bytes::read_big_endian<std::uint16_t>(address.last(2));
}

void set_last_word(std::span<std::uint8_t> address, std::uint16_t word)
{
    address[address.size() - 2] = static_cast<std::uint8_t>(word >> 8);
    address.back() = static_cast<std::uint8_t>(word);
}

// The port or socket behind `mark`; 0 when there is none.
std::optional<std::uint16_t> number_after(std::string_view text, std::string_view mark)
{
    const std::string_view digits = text::word(text::after(text, mark));
    return digits.empty() ? 0 : text::whole_number<std::uint16_t>(digits);
}

// Reads one byte for each "xx" of `pattern`, whose other characters must match as they stand.
template <class Kind>
std::optional<Kind> parse_hex(std::string_view text, std::string_view pattern)
{
    if (text.size() != pattern.size())
        return std::nullopt;
    Kind address;
    auto next = address.address_buffer.begin();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != 'x') {
            if (text[at] != pattern[at])
                return std::nullopt;
            continue;
        }
        const auto byte = text::whole_number<std::uint8_t>(text.substr(at++, 2), 16);
        if (!byte)
            return std::nullopt;
        *next++ = *byte;
    }
    return address;
}

std::string hex(ByteView data, const char* separator = "")
{
    std::string digits;
    for (const std::uint8_t byte : data)
        digits += text::format("%s%02x", digits.empty() ? "" : separator, byte);
    return digits;
}

std::optional<IpAddress> parse_dotted(std::string_view text)
{
    const std::vector<std::string_view> parts = text::split(text::word(text), '.');
    IpAddress address;
    if (text.size() > longest_text || parts.size() != address.data().size())
        return std::nullopt;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto byte = text::whole_number<std::uint8_t>(parts[i]);
        if (!byte || parts[i].size() > (*byte == 0 ? 1 : 3))
            return std::nullopt;
        address.address_buffer[i] = *byte;
    }
    return address;
}

std::optional<IpAddress> look_up(const std::string& name)
{
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &wanted, &found) != 0)
        return std::nullopt;
    const in_addr first = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return IpAddress(bytes::of(first));
}

} // namespace

std::optional<IpAddress> IpAddress::parse_address(std::string_view text)
{
    if (auto dotted = parse_dotted(text))
        return dotted;
    const std::string name(text::word(text));
    auto address = look_up(name);
    if (address)
        address->iv_friendly_name_ = name;
    return address;
}

std::string IpAddress::get_printable() const
{
    const auto& b = address_buffer;
    return text::format("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

const std::string& IpAddress::friendly_name(int& status)
{
    status = 0;
    if (!iv_friendly_name_.empty())
        return iv_friendly_name_;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = bytes::read<in_addr>(data());
    std::array<char, NI_MAXHOST> name{};
    status = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name.data(),
                           name.size(), nullptr, 0, NI_NAMEREQD);
    if (status == 0)
        iv_friendly_name_ = name.data();
    return iv_friendly_name_;
}

void IpAddress::mask(const IpAddress& netmask)
{
    for (std::size_t i = 0; i < address_buffer.size(); ++i)
        address_buffer[i] &= netmask[i];
    iv_friendly_name_.clear();
}

UdpAddress::UdpAddress(const IpAddress& host, std::uint16_t port)
{
    set_data(host.data());
    set_port(port);
}

std::optional<UdpAddress> UdpAddress::parse_address(std::string_view text)
{
    const std::string_view mark = text::contains(text, ":") ? ":" : "/";
    const auto port = number_after(text, mark);
    if (text.size() > longest_udp_text || !port)
        return std::nullopt;
    const auto host = IpAddress::parse_address(text::before(text, mark));
    if (!host)
        return std::nullopt;
    return UdpAddress(*host, *port);
}

std::string UdpAddress::get_printable() const
{
    return text::format("%s/%d", ip().get_printable().c_str(), get_port());
}

std::uint16_t UdpAddress::get_port() const
{
    return last_word(data());
}

void UdpAddress::set_port(std::uint16_t port)
{
    set_last_word(address_buffer, port);
}

std::optional<MacAddress> MacAddress::parse_address(std::string_view text)
{
    if (text.size() > longest_text)
        return std::nullopt;
    return parse_hex<MacAddress>(text::word(text), "xx:xx:xx:xx:xx:xx");
}

std::string MacAddress::get_printable() const
{
    return hex(data(), ":");
}

unsigned MacAddress::hashFunction() const
{
    const auto word = [&](int n) { return bytes::read_big_endian<std::uint16_t>(data(), 2 * n); };
    return 19 * word(0) + 13 * word(1) + 7 * word(2);
}

std::optional<IpxAddress> IpxAddress::parse_address(std::string_view text)
{
    if (text.size() > longest_ipx_text)
        return std::nullopt;
    for (const char mark : {' ', '-', '.', ':'}) {
        const std::string_view digits = mark == ' ' ? text::trim(text) : text::word(text);
        if (auto address =
                parse_hex<IpxAddress>(digits, text::format("xxxxxxxx%cxxxxxxxxxxxx", mark))) {
            address->separator = mark;
            return address;
        }
    }
    return std::nullopt;
}

std::string IpxAddress::get_printable() const
{
    return hex(data().first(ipx_network_size)) + separator + hex(get_hostid().data());
}

MacAddress IpxAddress::get_hostid() const
{
    MacAddress node;
    node.set_data(data().subspan(ipx_network_size));
    return node;
}

IpxSockAddress::IpxSockAddress(const IpxAddress& host, std::uint16_t socket)
    : separator(host.separator)
{
    set_data(host.data());
    set_socket(socket);
}

std::optional<IpxSockAddress> IpxSockAddress::parse_address(std::string_view text)
{
    const auto host = IpxAddress::parse_address(text::before(text, "/"));
    const auto socket = number_after(text, "/");
    if (!host || !socket)
        return std::nullopt;
    return IpxSockAddress(*host, *socket);
}

std::string IpxSockAddress::get_printable() const
{
    return text::format("%s/%d", ipx().get_printable().c_str(), get_socket());
}

IpxAddress IpxSockAddress::ipx() const
{
    IpxAddress host;
    host.set_data(data());
    host.separator = separator;
    return host;
}

std::uint16_t IpxSockAddress::get_socket() const
{
    return last_word(data());
}

void IpxSockAddress::set_socket(std::uint16_t socket)
{
    set_last_word(address_buffer, socket);
}

GenAddress::GenAddress(std::string_view text)
{
    // The kinds that need no resolver come first; no host is named like one of them.
    if (const auto socket = IpxSockAddress::parse_address(text); socket && socket->get_socket())
        address_ = *socket;
    else if (socket)
        address_ = socket->ipx();
    else if (const auto node = MacAddress::parse_address(text))
        address_ = *node;
    else if (text.find_first_of(":/") == std::string_view::npos)
        address_ = IpAddress::parse_address(text);
    else if (const auto service = UdpAddress::parse_address(text); service && service->get_port())
        address_ = *service;
    else if (service)
        address_ = service->ip();
}

GenAddress::GenAddress(ByteView data)
{
    const auto take_if_it_fits = [&](auto address) {
        address.set_data(data);
        if (address.data().size() == data.size())
            address_ = address;
    };
    take_if_it_fits(IpAddress());
    take_if_it_fits(UdpAddress());
    take_if_it_fits(IpxAddress());
    take_if_it_fits(IpxSockAddress());
}

AddressType GenAddress::get_type() const
{
    const auto type = [](const auto& address) { return address.get_type(); };
    return valid() ? std::visit(type, *address_) : AddressType::invalid;
}

Syntax GenAddress::get_syntax() const
{
    const auto syntax = [](const auto& address) { return address.get_syntax(); };
    return valid() ? std::visit(syntax, *address_) : Syntax::null;
}

ByteView GenAddress::data() const
{
    const auto octets = [](const auto& address) { return address.data(); };
    return valid() ? std::visit(octets, *address_) : ByteView();
}

std::string GenAddress::get_printable() const
{
    const auto printable = [](const auto& address) { return address.get_printable(); };
    return valid() ? std::visit(printable, *address_) : "";
}

template <class Kind>
std::optional<Kind> GenAddress::held() const
{
    if (get_type() != Kind::get_type())
        return std::nullopt;
    return std::get<Kind>(*address_);
}

std::optional<IpAddress> GenAddress::ip() const
{
    const auto service = held<UdpAddress>();
    return service ? service->ip() : held<IpAddress>();
}

std::optional<UdpAddress> GenAddress::udp() const
{
    const auto host = held<IpAddress>();
    return host ? UdpAddress(*host, 0) : held<UdpAddress>();
}

std::optional<IpxAddress> GenAddress::ipx() const
{
    const auto socket = held<IpxSockAddress>();
    return socket ? socket->ipx() : held<IpxAddress>();
}

std::optional<IpxSockAddress> GenAddress::ipx_socket() const
{
    const auto host = held<IpxAddress>();
    return host ? IpxSockAddress(*host, 0) : held<IpxSockAddress>();
}

std::optional<MacAddress> GenAddress::mac() const
{
    return held<MacAddress>();
}

} // namespace travine
