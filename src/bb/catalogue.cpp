#include "bb/catalogue.h"

#include "common/util/bytes.h"

#include <span>

namespace {

using Scope = BLACKBOX_DESCRIPTOR::Scope;

enum Severity : std::uint8_t {
    critical = 1,
    non_critical = 2,
    informational = 3,
    periodic = 4,
    configuration = 5,
};

constexpr std::uint8_t visible_to_customer = 1;

struct Data {
    enum Type : std::uint8_t { binary = 0, text = 1, unsigned_lsb = 2, signal_bits = 6 };

    Type DataType;
    std::uint8_t DataFormat; // the width in bytes, where there is one
};

constexpr Data opaque{Data::binary, 0};
constexpr Data text{Data::text, 0};
constexpr Data flags{Data::signal_bits, 2};
constexpr Data u8{Data::unsigned_lsb, 1};
constexpr Data u16{Data::unsigned_lsb, 2};
constexpr Data u32{Data::unsigned_lsb, 4};
constexpr Data u64{Data::unsigned_lsb, 8};

struct BBFIELD {
    Data data;
    const char* Description;
};

// clang-format off
constexpr BBFIELD OsInfoFields[] = {
    {u8, "Type"}, {u8, "Vendor"}, {u16, "Bits"},
    {u16, "Major Version"}, {u16, "Minor Version"}, {u16, "Build Number"}, {u16, "Patch Number"},
    {u16, "Service Pack"}, {text, "OS Name"}, {text, "OS Version"}};
constexpr BBFIELD OSVolInfoFields[] = {
    {u16, "Index"}, {u64, "Maximum Capacity"},
    {text, "Volume Identifier"}, {text, "Volume Name"}, {text, "Capacity Unit"}};
constexpr BBFIELD DriverFields[] = {
    {flags, "Flags"}, {text, "Name"}, {text, "File"}, {text, "Version"}, {text, "Timestamp"},
    {text, "Vendor"}};
constexpr BBFIELD SoftwareFields[] = {
    {flags, "Flags"}, {text, "Vendor"}, {text, "Name"}, {text, "Version"}, {text, "Timestamp"}};
constexpr BBFIELD OsUpdateFields[] = {
    {flags, "Flags"}, {text, "Description"}, {text, "Identifier"}, {text, "Timestamp"}};
constexpr BBFIELD OsCrashFields[] = {
    {u64, "Bug Check Code"}, {u64, "Bug Check Data #1"}, {u64, "Bug Check Data #2"},
    {u64, "Bug Check Data #3"}, {u64, "Bug Check Data #4"}, {text, "Message"}};
constexpr BBFIELD OsEventFields[] = {
    {u8, "Severity"}, {u8, "Log Type"}, {u16, "Repeat Count"}, {u32, "ID"},
    {text, "Source"}, {text, "Message"}};
constexpr BBFIELD DeviceEventFields[] = {
    {u8, "Event Type"}, {text, "Location"}, {text, "ID"}, {text, "Name"}};
constexpr BBFIELD OsUsageFields[] = {
    {u32, "Cartel Count"}, {u32, "World Count"},
    {u32, "CPU Load Avg (1 min)"}, {u32, "CPU Load Avg (5 min)"}, {u32, "CPU Load Avg (15 min)"}};
constexpr BBFIELD MemoryUsageFields[] = {
    {u64, "Physical Memory MBytes Used"}, {u64, "Physical Memory MBytes Free"},
    {u64, "Kernel Memory MBytes Used"}, {u64, "NonKernel Memory MBytes Used"}};
constexpr BBFIELD OSVolUsageFields[] = {{u8, "Volume Utilization"}, {text, "Volume Identifier"}};
// The first element describes the whole array.
constexpr BBFIELD ProcessorUsageFields[] = {{u32, "PCPU 0 USED %"}, {u32, "PCPU 0 UTIL %"}};
constexpr BBFIELD NicLinkFields[] = {{u32, "Interface"}, {flags, "Flags"}};
// clang-format on

struct RecordKind {
    BB_YVK_Codes code;
    const char* description;
    Severity severity;
    std::span<const BBFIELD> fields = {};
    Data data = opaque;
};

constexpr RecordKind catalogue[] = {
    {BB_CODE_YVK_OS_BOOT, "OS Boot", informational},
    {BB_CODE_YVK_OS_SHUTDOWN, "OS Shutdown", informational},
    {BB_CODE_YVK_OS_INFORMATION, "OS Info", configuration, OsInfoFields},
    {BB_CODE_YVK_OS_LOGICAL_DISK, "OS Logical Disk", configuration, OSVolInfoFields},
    {BB_CODE_YVK_DRIVER, "Driver", configuration, DriverFields},
    {BB_CODE_YVK_DRIVER_CHANGE, "Driver Change", configuration, DriverFields},
    {BB_CODE_YVK_SERVICE, "Service", configuration, DriverFields},
    {BB_CODE_YVK_SOFTWARE, "Software", configuration, SoftwareFields},
    {BB_CODE_YVK_SOFTWARE_CHANGE, "Software Change", configuration, SoftwareFields},
    {BB_CODE_YVK_OS_UPDATE, "OS Update", configuration, OsUpdateFields},
    {BB_CODE_YVK_OS_UPDATE_CHANGE, "OS Update Change", configuration, OsUpdateFields},
    {BB_CODE_YVK_OS_CRASH, "OS Crash", critical, OsCrashFields},
    {BB_CODE_YVK_OS_EVENT, "OS Event", critical, OsEventFields},
    {BB_CODE_YVK_DEVICE_EVENT, "Device Event", informational, DeviceEventFields},
    {BB_CODE_YVK_OS_USAGE, "OS Usage", periodic, OsUsageFields, u32},
    {BB_CODE_YVK_MEMORY_USAGE, "Memory Usage", periodic, MemoryUsageFields, u64},
    {BB_CODE_YVK_VOLUME_USAGE, "OS Logical Disk Usage", periodic, OSVolUsageFields},
    {BB_CODE_YVK_PROCESSOR_USAGE, "Processor Usage", periodic, ProcessorUsageFields, u32},
    {BB_CODE_YVK_NIC_LINK, "NIC Link", non_critical, NicLinkFields},
};

BLACKBOX_DESCRIPTOR describe(int record_class, const RecordKind& kind, Scope scope,
                             std::uint8_t number, const BBFIELD& field)
{
    BLACKBOX_DESCRIPTOR descriptor{};
    descriptor.Flags = scope;
    descriptor.Class = static_cast<std::uint8_t>(record_class);
    descriptor.Code = kind.code;
    descriptor.Field = number;
    descriptor.DataTypeAndSeverity = field.data.DataType << 4 | kind.severity;
    descriptor.DataFormat = field.data.DataFormat;
    descriptor.Visibility = visible_to_customer;
    bytes::store(descriptor.Description, field.Description);
    return descriptor;
}

} // namespace

std::vector<BLACKBOX_DESCRIPTOR> catalogue_descriptors(int record_class)
{
    std::vector<BLACKBOX_DESCRIPTOR> descriptors;
    for (const RecordKind& kind : catalogue) {
        descriptors.push_back(
            describe(record_class, kind, Scope::code, 0, {kind.data, kind.description}));
        for (std::uint8_t number = 0; const BBFIELD& field : kind.fields)
            descriptors.push_back(describe(record_class, kind, Scope::field, number++, field));
    }
    return descriptors;
}
