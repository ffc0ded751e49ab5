// The benchmark's floor for woxd: the fewest calls that carry an AgentX stream between one
// connection and the management processor over the same channel device, with the calls woxd must
// make (one write per carrier, the driver's read request, polls that wake every 10 s). It serves
// one connection, says HELLO and nothing else, and ends when either side hangs up.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* master_socket = "/var/agentx/bmc";
constexpr const char* device_path = "/vmfs/devices/char/vmkdriver/zvmox-d0ccb";
constexpr int highest_device = 15;
constexpr unsigned long receive_request = 0x100;

constexpr std::size_t largest_packet = 4096;
constexpr std::size_t carrier_header = 16;
constexpr std::size_t carrier_capacity = largest_packet - carrier_header;
constexpr std::size_t carrier_alignment = 16;

constexpr std::uint16_t relay_service = 13;
constexpr std::uint16_t handshake = 0x0093;
constexpr std::uint16_t carrier = 0x0094;
constexpr std::uint16_t reply_bit = 0x8000;
constexpr std::uint16_t hello = 1;
constexpr std::uint16_t hello_flags = 4;
constexpr std::uint8_t agentx_response = 18;

constexpr int wake_up_period_ms = 10'000;

void put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = value & 0xFF;
    at[1] = value >> 8;
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

std::uint32_t get32(const std::uint8_t* at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void put_header(std::uint8_t* packet, std::size_t size, std::uint16_t seqno, std::uint16_t cmdno)
{
    put16(packet, size);
    put16(packet + 2, seqno);
    put16(packet + 4, cmdno);
    put16(packet + 6, relay_service);
}

int fail(const char* what)
{
    std::perror(what);
    return 1;
}

int accept_one()
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, master_socket, sizeof address.sun_path - 1);
    ::unlink(master_socket);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0)
        return -1;
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return connection;
}

int open_channel()
{
    for (int device = highest_device; device >= 0; --device) {
        const std::string path = device_path + std::to_string(device);
        if (const int fd = ::open(path.c_str(), O_RDWR | O_EXCL | O_CLOEXEC); fd >= 0)
            return fd;
    }
    return -1;
}

bool say_hello(int channel, std::uint8_t* buffer)
{
    std::array<std::uint8_t, 12> request{};
    put_header(request.data(), request.size(), 0, handshake);
    put16(request.data() + 8, hello);
    put16(request.data() + 10, hello_flags);
    if (::write(channel, request.data(), request.size()) != std::ssize(request))
        return false;
    pollfd input{.fd = channel, .events = POLLIN, .revents = 0};
    return ::poll(&input, 1, wake_up_period_ms) == 1 &&
           ::ioctl(channel, receive_request, buffer) >= static_cast<int>(request.size());
}

// One receive from the connection goes into one carrier.
bool to_channel(int connection, int channel, std::uint8_t* packet, std::uint16_t& seqno)
{
    const ssize_t count = ::recv(connection, packet + carrier_header, carrier_capacity, 0);
    if (count <= 0)
        return false;
    const std::size_t size =
        (carrier_header + count + carrier_alignment - 1) / carrier_alignment * carrier_alignment;
    const std::uint16_t cmdno =
        packet[carrier_header + 1] == agentx_response ? carrier | reply_bit : carrier;
    put_header(packet, size, ++seqno, cmdno);
    put32(packet + 8, 0);
    put32(packet + 12, count);
    std::fill(packet + carrier_header + count, packet + size, 0);
    return ::write(channel, packet, size) == static_cast<ssize_t>(size);
}

bool to_connection(int channel, int connection, std::uint8_t* packet)
{
    const int length = ::ioctl(channel, receive_request, packet);
    if (length <= 0)
        return false;
    if (static_cast<std::size_t>(length) <= carrier_header)
        return true;
    const std::size_t count = std::min<std::size_t>(
        get32(packet + 12), std::min<std::size_t>(length, largest_packet) - carrier_header);
    return ::send(connection, packet + carrier_header, count, MSG_NOSIGNAL) ==
           static_cast<ssize_t>(count);
}

} // namespace

int main()
{
    const int connection = accept_one();
    if (connection < 0)
        return fail(master_socket);
    const int channel = open_channel();
    if (channel < 0)
        return fail(device_path);

    std::array<std::uint8_t, largest_packet> from_connection{};
    std::array<std::uint8_t, largest_packet> from_channel{};
    if (!say_hello(channel, from_channel.data()))
        return fail("HELLO");

    std::uint16_t seqno = 0;
    for (;;) {
        std::array<pollfd, 2> entries{{{connection, POLLIN, 0}, {channel, POLLIN, 0}}};
        if (::poll(entries.data(), entries.size(), wake_up_period_ms) < 0)
            continue;
        if (entries[0].revents && !to_channel(connection, channel, from_connection.data(), seqno))
            return 0;
        if (entries[1].revents & (POLLHUP | POLLERR | POLLNVAL))
            return 0;
        if (entries[1].revents & POLLIN && !to_connection(channel, connection, from_channel.data()))
            return 0;
    }
}
