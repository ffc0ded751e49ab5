// Version 1 of the SNIA Common HBA API, as far as it passes between a loader and a vendor library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using HBA_UINT8 = std::uint8_t;
using HBA_UINT32 = std::uint32_t;
using HBA_UINT64 = std::uint64_t;
using HBA_HANDLE = HBA_UINT32; // 0: none
using HBA_WWN = std::array<HBA_UINT8, 8>;
using HBA_FC4TYPES = std::array<HBA_UINT8, 32>;

using HBA_STATUS = HBA_UINT32;
inline constexpr HBA_STATUS HBA_STATUS_OK = 0;
inline constexpr HBA_STATUS HBA_STATUS_ERROR = 1;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_NOT_SUPPORTED = 2;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_INVALID_HANDLE = 3;
inline constexpr HBA_STATUS HBA_STATUS_ERROR_ILLEGAL_INDEX = 6;

inline constexpr HBA_UINT32 HBA_VERSION = 1;
// The room that a caller gives for an adapter's name.
inline constexpr std::size_t HBA_ADAPTER_NAME_SIZE = 256;

// A library may report values beyond these.
enum class HBA_PORTSTATE : HBA_UINT32 {
    unknown = 1,
    online = 2,
    offline = 3,
    bypassed = 4,
    diagnostics = 5,
    link_down = 6,
    error = 7,
    loopback = 8,
};

struct HBA_ADAPTERATTRIBUTES {
    char Manufacturer[64];
    char SerialNumber[64];
    char Model[256];
    char ModelDescription[256];
    HBA_WWN NodeWWN;
    char NodeSymbolicName[256];
    char HardwareVersion[256];
    char DriverVersion[256];
    char OptionROMVersion[256];
    char FirmwareVersion[256];
    HBA_UINT32 VendorSpecificID;
    HBA_UINT32 NumberOfPorts;
    char DriverName[256];
};
static_assert(sizeof(HBA_ADAPTERATTRIBUTES) == 2192);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NodeWWN) == 640);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, DriverVersion) == 1160);
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NumberOfPorts) == 1932);

struct HBA_PORTATTRIBUTES {
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT32 PortFcId;
    HBA_UINT32 PortType;
    HBA_PORTSTATE PortState;
    HBA_UINT32 PortSupportedClassofService;
    HBA_FC4TYPES PortSupportedFc4Types;
    HBA_FC4TYPES PortActiveFc4Types;
    char PortSymbolicName[256];
    char OSDeviceName[256];
    HBA_UINT32 PortSupportedSpeed;
    HBA_UINT32 PortSpeed;
    HBA_UINT32 PortMaxFrameSize;
    HBA_WWN FabricName;
    HBA_UINT32 NumberofDiscoveredPorts;
};
static_assert(sizeof(HBA_PORTATTRIBUTES) == 632);

// We only pass these on.
struct HBA_PORTSTATISTICS;
struct HBA_FCPTARGETMAPPING;
struct HBA_FCPBINDING;
struct HBA_EVENTINFO;
struct HBA_MGMTINFO;

using HBAGetDiscoveredPortAttributesFunc = HBA_STATUS (*)(HBA_HANDLE, HBA_UINT32, HBA_UINT32,
                                                          HBA_PORTATTRIBUTES*);
using HBAScsiInquiryFunc = HBA_STATUS (*)(HBA_HANDLE, HBA_WWN, HBA_UINT64, HBA_UINT8, HBA_UINT32,
                                          void*, HBA_UINT32, void*, HBA_UINT32);
using HBAReadCapacityFunc = HBA_STATUS (*)(HBA_HANDLE, HBA_WWN, HBA_UINT64, void*, HBA_UINT32,
                                           void*, HBA_UINT32);

// A library leaves null what it does not offer.
struct HBA_ENTRYPOINTS {
    HBA_UINT32 (*GetVersionHandler)();
    HBA_STATUS (*LoadLibraryHandler)();
    HBA_STATUS (*FreeLibraryHandler)();
    HBA_UINT32 (*GetNumberOfAdaptersHandler)();
    HBA_STATUS (*GetAdapterNameHandler)(HBA_UINT32, char*);
    HBA_HANDLE (*OpenAdapterHandler)(char*);
    void (*CloseAdapterHandler)(HBA_HANDLE);
    HBA_STATUS (*GetAdapterAttributesHandler)(HBA_HANDLE, HBA_ADAPTERATTRIBUTES*);
    HBA_STATUS (*GetAdapterPortAttributesHandler)(HBA_HANDLE, HBA_UINT32, HBA_PORTATTRIBUTES*);
    HBA_STATUS (*GetPortStatisticsHandler)(HBA_HANDLE, HBA_UINT32, HBA_PORTSTATISTICS*);
    HBAGetDiscoveredPortAttributesFunc GetDiscoveredPortAttributesHandler;
    HBA_STATUS (*GetPortAttributesByWWNHandler)(HBA_HANDLE, HBA_WWN, HBA_PORTATTRIBUTES*);
    HBA_STATUS (*SendCTPassThruHandler)(HBA_HANDLE, void*, HBA_UINT32, void*, HBA_UINT32);
    void (*RefreshInformationHandler)(HBA_HANDLE);
    void (*ResetStatisticsHandler)(HBA_HANDLE, HBA_UINT32);
    HBA_STATUS (*GetFcpTargetMappingHandler)(HBA_HANDLE, HBA_FCPTARGETMAPPING*);
    HBA_STATUS (*GetFcpPersistentBindingHandler)(HBA_HANDLE, HBA_FCPBINDING*);
    HBA_STATUS (*GetEventBufferHandler)(HBA_HANDLE, HBA_EVENTINFO*, HBA_UINT32*);
    HBA_STATUS (*SetRNIDMgmtInfoHandler)(HBA_HANDLE, HBA_MGMTINFO*);
    HBA_STATUS (*GetRNIDMgmtInfoHandler)(HBA_HANDLE, HBA_MGMTINFO*);
    HBA_STATUS (*SendRNIDHandler)(HBA_HANDLE, HBA_WWN, HBA_UINT32, void*, HBA_UINT32*);
    HBAScsiInquiryFunc ScsiInquiryHandler;
    HBA_STATUS (*ReportLUNsHandler)(HBA_HANDLE, HBA_WWN, void*, HBA_UINT32, void*, HBA_UINT32);
    HBAReadCapacityFunc ReadCapacityHandler;
};
static_assert(sizeof(HBA_ENTRYPOINTS) == 24 * sizeof(void*));

// The one symbol that every vendor library exports.
extern "C" HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS* entrypoints);
