// A process's lasting channel to the management processor's relay service.
#pragma once

#include "common/channel/agentx.h"
#include "common/util/fd.h"
#include "woxd/packets.h"

#include <array>
#include <chrono>
#include <optional>

enum class Role { forward, reverse };

// The pause that paces the device: after a channel is opened, after each handshake write, and
// before each new try of a write that found the device busy.
inline constexpr std::chrono::milliseconds device_pace{1};

// What a packet from the management processor holds for the AgentX side.
struct Unwrapped {
    ByteView agentx;         // within the packet; empty for the replies to our own packets
    std::uint32_t error = 0; // the management processor's, or EAGAIN for a cut-off carrier
};
Unwrapped unwrap(ByteView packet);

class Bmc {
public:
    explicit Bmc(Role role) : role_(role) {}

    // Takes the highest free device, unless one is held.
    bool bmc_init();
    void bmc_close() { bmc_fd_.reset(); }
    const Fd& fd() const { return bmc_fd_; }

    // Some firmware knows the relay under the native service's number.
    void set_service(std::uint16_t service) { service_ = service; }
    pkt_hdr header(std::size_t size, std::uint16_t seqno, std::uint16_t cmdno) const;

    // Sends up to carrier_capacity bytes, the first of which belongs to a PDU of the given type.
    bool bmc_send(ByteView data, agentx::PduType type);
    // Sends yvkd's host-configuration-change record under the next sequence number.
    bool send_record(ByteView record);

    // Reads one packet and returns the AgentX bytes that it carries, if any, which stay valid until
    // the next packet is read. Service requests are served and answered here. Nothing is returned
    // after an error.
    std::optional<ByteView> bmc_recv();

private:
    bool write(ByteView packet);

    Role role_;
    Fd bmc_fd_;
    std::uint16_t service_ = relay_service;
    std::uint16_t from_bmc_seq_ = 0;
    // A packet is built and read in buffers that are kept, as the relay passes one after another.
    Bytes sending_;
    std::array<std::uint8_t, max_packet_size> received_;
};
