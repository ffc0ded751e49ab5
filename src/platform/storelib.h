// The storage-controller library, as far as the SAS module uses it. It has one entry point, which
// takes a request block and returns 0 or an error status.
//
// The command numbers and the sizes of the structures are the library's. The order of the fields is
// our own: to run against the vendor's library, build with its declarations in place of these.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t SL_SUCCESS = 0;

// Each command type is followed by its commands.
inline constexpr std::uint8_t SL_SYSTEM_CMD_TYPE = 0;
inline constexpr std::uint8_t SL_INIT_LIB = 0;
inline constexpr std::uint8_t SL_EXIT_LIB = 9;

inline constexpr std::uint8_t SL_CTRL_CMD_TYPE = 1;
inline constexpr std::uint8_t SL_GET_CTRL_INFO = 0;
inline constexpr std::uint8_t SL_GET_PD_LIST = 4;
inline constexpr std::uint8_t SL_GET_PCI_INFO = 11;
inline constexpr std::uint8_t SL_GET_DRIVER_VER = 19;

inline constexpr std::uint8_t SL_PD_CMD_TYPE = 2;
inline constexpr std::uint8_t SL_GET_PD_INFO = 0;
inline constexpr std::uint8_t SL_GET_LD_OF_PD = 16;

inline constexpr std::uint8_t SL_PASSTHRU_CMD_TYPE = 6;
inline constexpr std::uint8_t SL_DCMD_PASSTHRU = 3;

// Commands that are passed through to the controller's firmware, and their direction.
inline constexpr std::uint32_t MR_DCMD_SAS_CONFIG_GET_CONNECTORS = 0x07030000;
inline constexpr std::uint32_t MR_DCMD_ENCL_GET_LIST = 0x09010000;
inline constexpr std::uint32_t SL_DIR_READ = 2;

struct SL_LIB_CMD_PARAM_T {
    std::uint8_t cmdType;
    std::uint8_t cmd;
    std::uint32_t ctrlId;
    struct {
        std::uint16_t deviceId;
    } pdRef;
    std::uint32_t dataSize;
    void* pData;
};

struct [[gnu::packed]] SL_DCMD_INPUT_T {
    std::uint32_t dataTransferLength;
    std::uint32_t opCode;
    std::uint32_t flags;
    struct {
        std::uint8_t b[16];
    } mbox;
    void* pData;
};
static_assert(sizeof(SL_DCMD_INPUT_T) == 36);

struct SL_CTRL_LIST_T {
    std::uint16_t count;
    std::uint16_t reserved;
    std::uint32_t ctrlId[64];
};
static_assert(sizeof(SL_CTRL_LIST_T) == 260);

struct SL_LD_OF_PD_T {
    std::uint32_t count;
    std::uint8_t reserved[256];
};
static_assert(sizeof(SL_LD_OF_PD_T) == 260);

struct MR_CTRL_INFO {
    struct {
        std::uint16_t subVendorId;
        std::uint16_t subDeviceId;
    } pci;
    char productName[80];
    char serialNo[32];
    char packageVersion[96];
    struct {
        char version[32];
    } imageComponent[1];
    std::uint32_t pdDiskPresentCount;
    struct {
        std::uint32_t supportEnclEnumeration : 1;
    } adapterOperations;
    std::uint8_t reserved[2132];
};
static_assert(sizeof(MR_CTRL_INFO) == 2384);

struct MR_DRV_DRIVER_VERSION {
    char driverName[56];
    char driverVersion[56];
};
static_assert(sizeof(MR_DRV_DRIVER_VERSION) == 112);

struct MR_DRV_PCI_INFORMATION {
    std::uint32_t busNumber;
    std::uint8_t deviceNumber;
    std::uint8_t functionNumber;
    std::uint8_t reserved[106];
};
static_assert(sizeof(MR_DRV_PCI_INFORMATION) == 112);

// An enclosure is listed too, with its own ID in both places.
struct MR_PD_ADDRESS {
    std::uint16_t deviceId;
    std::uint16_t enclDeviceId;
    std::uint8_t slotNumber;
    std::uint8_t reserved[3];
    std::uint64_t sasAddr[2];
};

struct MR_PD_LIST {
    std::uint32_t count;
    std::uint32_t reserved;
    MR_PD_ADDRESS addr[256];
};
static_assert(sizeof(MR_PD_LIST) == 6152);

struct MR_PD_INFO {
    std::uint64_t rawSize; // in blocks
    std::uint16_t userDataBlockSize;
    std::uint8_t temperature; // 255: not known
    std::uint8_t mediaType;   // 0: rotating
    std::uint8_t boxNumber;
    struct {
        struct {
            struct {
                std::uint8_t intf;
            } pdType;
        } ddf;
    } state;
    struct {
        std::uint16_t commissionedSpare : 1;
        std::uint16_t emergencySpare : 1;
    } properties;
    std::uint8_t inquiryData[96];
    std::uint8_t reserved[400];
};
static_assert(sizeof(MR_PD_INFO) == 512);

// A record runs on, to sizeOfThisEnclInfo bytes, with the rest of pdIdList.
struct MR_ENCL_INFO_EXT {
    std::uint32_t sizeOfThisEnclInfo;
    std::uint16_t deviceId;
    std::uint16_t pdCount;
    std::uint8_t slotCount;
    std::uint8_t slotOffset;
    std::uint8_t enclConnectorIndex;
    std::uint8_t reserved[19];
    std::uint16_t pdIdList[1]; // by slot number; 0xFFFF: empty
};

// The list runs on, to totalSize bytes, with the rest of the records.
struct MR_ENCL_LIST_EXT {
    std::uint32_t totalSize;
    std::uint32_t count;
    MR_ENCL_INFO_EXT encl[1];
};
static_assert(sizeof(MR_ENCL_LIST_EXT) == 40);

struct MR_SAS_CONNECTORS {
    std::uint32_t count;
    std::uint32_t reserved;
    struct {
        char name[16];
        std::uint32_t reserved;
    } connector[8];
};
static_assert(sizeof(MR_SAS_CONNECTORS) == 168);

extern "C" std::uint32_t ProcessLibCommand(SL_LIB_CMD_PARAM_T* plcp);
