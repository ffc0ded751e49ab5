// What the host's iSCSI listings tell. An `Index` is a position in a listing, counted from 1; an
// index that refers to an adapter or a session which is not listed is 0.
#pragma once

#include "common/mib/value.h"

#include <cstdint>
#include <string>

// The values are the MIB's. `unknown` stands for a line that the listing lacks.
namespace iscsi {

enum class Truth { unknown = 0, yes = 1, no = 2 };
enum class AddressType { unknown = 0, ipv4 = 1, ipv6 = 2 };
enum class Digest { unknown = 0, none = 1, crc32c = 4 };
enum class ConnectionState { unknown = 0, logged_in = 2 };

// Each adapter is one node.
inline constexpr std::uint32_t NodeIndex = 1;

} // namespace iscsi

struct iSCSIHBA {
    std::uint32_t Index = 0;
    std::string HBAName;
    std::string modelName;
    std::string vendorName;
};

struct iSCSIPortal {
    std::uint32_t HbaIndex = 0;
    std::uint32_t Index = 0;
    iscsi::AddressType addrType{};
    std::string address;
};

struct iSCSISession {
    struct Place {
        std::uint32_t HbaIndex = 0;
        std::uint32_t Index = 0;

        mib::Oid instance() const { return {HbaIndex, iscsi::NodeIndex, Index}; }
    } place;

    std::string HBAName;
    std::string targetName;
    std::string ISID;
    std::uint32_t TSIH = 0;
    iscsi::Truth InitialR2T{};
    iscsi::Truth ImmediateData{};
    std::uint32_t MaxOutstandingR2T = 0;
    std::uint32_t MaxBurstLength = 0;
    iscsi::Truth DataSequenceInOrder{};
    iscsi::Truth DataPDUInOrder{};
    std::uint32_t ErrorRecoveryLevel = 0;

    // Whether a session, or a connection, names this session. ISIDs repeat across targets.
    bool is(const auto& other) const
    {
        return HBAName == other.HBAName && targetName == other.targetName && ISID == other.ISID;
    }
};

struct iSCSIConnection {
    struct Place {
        std::uint32_t HbaIndex = 0;
        std::uint32_t SessionIndex = 0;
        std::uint32_t Index = 0;

        mib::Oid instance() const { return {HbaIndex, iscsi::NodeIndex, SessionIndex, Index}; }
    } place;

    std::string HBAName;
    std::string targetName;
    std::string ISID;
    std::uint32_t CID = 0;
    iscsi::ConnectionState State{};
    iscsi::AddressType LocalAddrType{};
    std::string LocalAddr;
    iscsi::AddressType RemoteAddrType{};
    std::string RemoteAddr;
    std::uint32_t MaxRecvDataSegLength = 0;
    std::uint32_t MaxXmitDataSegLength = 0;
    iscsi::Truth SendMarker{};
    iscsi::Truth RecvMarker{};
    iscsi::Digest DataDigest{};
    iscsi::Digest HeaderDigest{};

    bool is(const iSCSIConnection& other) const
    {
        return HBAName == other.HBAName && targetName == other.targetName && ISID == other.ISID &&
               CID == other.CID;
    }
};
