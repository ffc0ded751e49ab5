// Our record codes and their payloads. The texts of a record follow its payload.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t BLACKBOX_MAX_BLOB_SIZE = 962;

enum BB_YVK_Codes : std::uint8_t {
    BB_CODE_YVK_OS_BOOT = 1,
    BB_CODE_YVK_OS_SHUTDOWN = 2,
    BB_CODE_YVK_OS_INFORMATION = 3,
    BB_CODE_YVK_HOST_NAME = 4,
    BB_CODE_YVK_DRIVER = 5,
    BB_CODE_YVK_SERVICE = 6,
    BB_CODE_YVK_SOFTWARE = 7,
    BB_CODE_YVK_OS_CRASH = 8,
    BB_CODE_YVK_OS_EVENT = 9,
    BB_CODE_YVK_DEVICE_EVENT = 10,
    BB_CODE_YVK_OS_USAGE = 11,
    BB_CODE_YVK_MEMORY_USAGE = 12,
    BB_CODE_YVK_PROCESSOR_USAGE = 13,
    BB_CODE_YVK_NIC_INFO = 14,
    BB_CODE_YVK_NIC_LINK = 15,
    BB_CODE_YVK_DRIVER_CHANGE = 16,
    BB_CODE_YVK_SERVICE_CHANGE = 17,
    BB_CODE_YVK_SOFTWARE_CHANGE = 18,
    BB_CODE_YVK_OS_UPDATE = 19,
    BB_CODE_YVK_OS_UPDATE_CHANGE = 20,
    BB_CODE_YVK_OS_LOGICAL_DISK = 21,
    BB_CODE_YVK_VOLUME_USAGE = 22,
};

enum class BB_YVK_OsType : std::uint8_t { VMware = 5 };
enum class BB_YVK_OsVendor : std::uint8_t { VMware = 5 };

// Texts: name, version.
struct [[gnu::packed]] BB_YVK_OsInfoData {
    BB_YVK_OsType Type;
    BB_YVK_OsVendor Vendor;
    std::uint16_t Bits;
    std::uint16_t Version[4]; // major, minor, build, patch
    std::uint16_t ServicePack;
};
static_assert(sizeof(BB_YVK_OsInfoData) == 14);

// Of a driver, a service or a software bundle: where it stands in its list.
struct [[gnu::packed]] BB_YVK_InventoryData {
    static constexpr std::uint16_t First = 1;
    static constexpr std::uint16_t Last = 2;

    std::uint16_t Flags;
};
static_assert(sizeof(BB_YVK_InventoryData) == 2);

struct [[gnu::packed]] BB_YVK_OsUsageData {
    std::int32_t ProcessCount;
    std::int32_t ThreadCount;
    std::int32_t LoadAverage[3]; // in hundredths, over 1, 5 and 15 minutes
};
static_assert(sizeof(BB_YVK_OsUsageData) == 20);

// In MB.
struct [[gnu::packed]] BB_YVK_MemoryUsageData {
    std::int64_t PhysicalSize; // in use
    std::int64_t PhysicalFree;
    std::int64_t KernelSize;
    std::int64_t NonKernelSize;
};
static_assert(sizeof(BB_YVK_MemoryUsageData) == 32);

// One for each processor, in hundredths of a percent.
struct [[gnu::packed]] BB_YVK_ProcessorUsageData {
    std::int32_t PCPU_Used;
    std::int32_t PCPU_Util;
};
static_assert(sizeof(BB_YVK_ProcessorUsageData) == 8);

// Texts: identifier, name, the capacity's unit.
struct [[gnu::packed]] BB_YVK_OSVolume {
    std::uint16_t Index;
    std::uint64_t MaxCapacity;
};
static_assert(sizeof(BB_YVK_OSVolume) == 10);

struct [[gnu::packed]] BB_YVK_Volume_Utilization {
    std::uint8_t Utilization;
    char VolumeIdentifier[64];
};
static_assert(sizeof(BB_YVK_Volume_Utilization) == 65);

enum class EventSeverity : std::uint8_t { Unknown, Information, Warning, Error };
enum class EventLogType : std::uint8_t { Unknown, System, Application };

// Texts: source, message.
struct [[gnu::packed]] BB_YVK_OsEventData {
    EventSeverity Severity;
    EventLogType LogType;
    std::uint16_t RepeatCount;
    std::uint32_t Id;
};
static_assert(sizeof(BB_YVK_OsEventData) == 8);
