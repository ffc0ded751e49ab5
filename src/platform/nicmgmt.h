// libnicmgmt, the host's interface to its native NIC drivers: the part of it that we call.
#pragma once

#include <cstddef>
#include <cstdint>

enum NicMgmtCommand {
    NICMGMT_GET_PROPERTIES = 1,   // NicMgmtProperties
    NICMGMT_GET_STATS = 6,        // NicMgmtStats
    NICMGMT_GET_DRIVER_INFO = 10, // NicMgmtDriverInfo
};

struct NicMgmtName {
    char text[64];
};

// The caller provides the room. A call that finds too little fails and says how much it needs.
struct [[gnu::packed]] NicMgmtNameList {
    std::uint64_t numFilled; // the capacity on the way in, the count on the way out
    NicMgmtName* names;
};
using NicMgmtPorts = NicMgmtNameList;
using NicMgmtAdvLinkModes = NicMgmtNameList;
using NicMgmtWakeonOptions = NicMgmtNameList;

struct [[gnu::packed]] NicMgmtProperties {
    char transceiver[256];
    char cableType[256];
    char linkStatus[256];
    char duplexSetting[256];
    char macAddress[256];
    char virtualAddress[256];
    char adminStatus[256];
    char pciAddress[256];
    char description[256];
    std::int64_t phyAddress;
    std::int64_t linkSpeed; // Mbit/s
    std::int64_t mtu;
    std::int64_t currentMessageLevel;
    std::uint8_t supportsAutoNegotiation;
    std::uint8_t autoNegotiation;
    std::uint8_t supportsWakeon;
    std::uint8_t advertisedAutoNegotiation;
    std::uint8_t linkDetected;
    std::uint8_t supportsPause;
    std::uint8_t pauseAutoNegotiate;
    std::uint8_t pauseRxStatus;
    std::uint8_t pauseTxStatus;
    NicMgmtPorts supportedPortsInfo;
    NicMgmtAdvLinkModes advLinkModesInfo;
    NicMgmtWakeonOptions wakeOnOptionsInfo;
};
static_assert(sizeof(NicMgmtNameList) == 16);
static_assert(sizeof(NicMgmtProperties) == 2393);
static_assert(offsetof(NicMgmtProperties, cableType) == 256);
static_assert(offsetof(NicMgmtProperties, linkStatus) == 512);
static_assert(offsetof(NicMgmtProperties, duplexSetting) == 768);
static_assert(offsetof(NicMgmtProperties, macAddress) == 1024);
static_assert(offsetof(NicMgmtProperties, virtualAddress) == 1280);
static_assert(offsetof(NicMgmtProperties, adminStatus) == 1536);
static_assert(offsetof(NicMgmtProperties, pciAddress) == 1792);
static_assert(offsetof(NicMgmtProperties, description) == 2048);
static_assert(offsetof(NicMgmtProperties, phyAddress) == 2304);
static_assert(offsetof(NicMgmtProperties, linkSpeed) == 2312);
static_assert(offsetof(NicMgmtProperties, mtu) == 2320);
static_assert(offsetof(NicMgmtProperties, currentMessageLevel) == 2328);
static_assert(offsetof(NicMgmtProperties, supportsAutoNegotiation) == 2336);
static_assert(offsetof(NicMgmtProperties, pauseTxStatus) == 2344);
static_assert(offsetof(NicMgmtProperties, supportedPortsInfo) == 2345);
static_assert(offsetof(NicMgmtProperties, advLinkModesInfo) == 2361);
static_assert(offsetof(NicMgmtProperties, wakeOnOptionsInfo) == 2377);

struct NicMgmtStats {
    std::uint64_t packetsRx;
    std::uint64_t packetsTx;
    std::uint64_t bytesRx;
    std::uint64_t bytesTx;
    std::uint64_t droppedRx;
    std::uint64_t droppedTx;
    std::uint64_t multicastPktsRx;
    std::uint64_t broadcastPktsRx;
    std::uint64_t multicastPktsTx;
    std::uint64_t broadcastPktsTx;
    std::uint64_t errorsRx;
    std::uint64_t rxLengthErrors;
    std::uint64_t rxOverErrors;
    std::uint64_t rxCrcErrors;
    std::uint64_t rxFrameErrors;
    std::uint64_t rxFifoErrors;
    std::uint64_t rxMissedErrors;
    std::uint64_t errorsTx;
    std::uint64_t txAbortedErrors;
    std::uint64_t txCarrierErrors;
    std::uint64_t txFifoErrors;
    std::uint64_t txHeartbeatErrors;
    std::uint64_t txWindowErrors;
};
static_assert(sizeof(NicMgmtStats) == 184);
static_assert(offsetof(NicMgmtStats, bytesRx) == 16);
static_assert(offsetof(NicMgmtStats, errorsRx) == 80);
static_assert(offsetof(NicMgmtStats, rxFrameErrors) == 112);
static_assert(offsetof(NicMgmtStats, errorsTx) == 136);

struct NicMgmtDriverInfo {
    char driverName[128];
    char fwVersion[128];
    char version[128];
    char busInfo[128];
};
static_assert(sizeof(NicMgmtDriverInfo) == 512);
static_assert(offsetof(NicMgmtDriverInfo, fwVersion) == 128);
static_assert(offsetof(NicMgmtDriverInfo, version) == 256);
static_assert(offsetof(NicMgmtDriverInfo, busInfo) == 384);

// The library takes the NIC's name as a field of this many characters.
inline constexpr std::size_t NICMGMT_NAME_LENGTH = 16;

// Fills the command's record. Returns 0 on success.
extern "C" int NicMgmtCall(int command, char* vmnicName, void* result);
