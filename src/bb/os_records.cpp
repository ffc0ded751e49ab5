#include "bb/os_records.h"

#include "bb/collector_request.h"
#include "bb/debug_log.h"
#include "bb/log_record.h"
#include "common/collector/data_set.h"
#include "common/collector/distro.h"
#include "common/collector/usage.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/process.h"

#include <unistd.h>

#include <array>
#include <bitset>
#include <utility>

namespace {

// It outlives yvkd, but not a reboot of the host.
constexpr const char* boot_marker = "/tmp/kryboot.marker";

// The usage records, in the order in which a pass logs them.
enum UsageRecords { os_usage, memory_usage, processor_usage, usage_record_kinds };

struct {
    UsageSample sample;
    CollectorRequest sample_request{data_set::usage};
    RateLimit timeToRefresh{60s};
    bool boot_logged = false; // holds even when a full /tmp has no room for the marker
    // The sample of the last pass, a copy: a reset forgets the one above, and what the log refused
    // is still to be made of it.
    UsageSample logged_sample;
    std::bitset<usage_record_kinds> refused;
} state;

bool BB_LOG_OS_USAGE(const UsageSample& sample)
{
    const BB_YVK_OsUsageData data{sample.CartelCount,
                                  sample.WorldCount,
                                  {sample.loadAvg1, sample.loadAvg5, sample.loadAvg15}};
    return LogRecord(BB_CODE_YVK_OS_USAGE, bytes::of(data));
}

bool BB_LOG_MEMORY_USAGE(const UsageSample& sample)
{
    const auto used = static_cast<std::int32_t>(std::int64_t{sample.kernelMBytes} +
                                                sample.nonKernelMBytes + sample.cosMBytes);
    const BB_YVK_MemoryUsageData data{used, sample.freeMBytes, sample.kernelMBytes,
                                      sample.nonKernelMBytes};
    return LogRecord(BB_CODE_YVK_MEMORY_USAGE, bytes::of(data));
}

// More than 120 processors do not fit into a record; such a host has none, and nothing is missing.
bool BB_LOG_PROCESSOR_USAGE(const UsageSample& sample)
{
    Bytes data;
    for (int i = 0; i < sample.totalCPUs(); ++i)
        bytes::append(data,
                      bytes::of(BB_YVK_ProcessorUsageData{sample.cpuUsed[i], sample.cpuUtil[i]}));
    if (data.empty())
        return true;
    const bool fits = data.size() <= BLACKBOX_MAX_BLOB_SIZE;
    return LogRecord(BB_CODE_YVK_PROCESSOR_USAGE, data) || !fits;
}

// Empty when the host has none, which the kernel reports as "(none)" or the like.
std::string domain_name()
{
    std::array<char, 256> name{};
    if (::getdomainname(name.data(), name.size() - 1) != 0 || name[0] == 'A' || name[0] == '(')
        return {};
    return name.data();
}

} // namespace

void BB_LOG_OS_BOOT()
{
    if (state.boot_logged)
        return;
    state.boot_logged = files::owned_by_root(boot_marker) || LogRecord(BB_CODE_YVK_OS_BOOT);
    if (state.boot_logged)
        files::touch(boot_marker);
}

void BB_LOG_OS_SHUTDOWN()
{
    LogRecord(BB_CODE_YVK_OS_SHUTDOWN);
}

bool BB_LOG_OS_INFORMATION()
{
    const auto low_word = [](int number) { return static_cast<std::uint16_t>(number); };
    const distro_id_t distro = getDistro();
    // Zeros and empty names are no identity: the record waits until the listing can be read.
    if (!distro_known()) {
        LOG("BB_LOG_OS_INFORMATION: OS identity not known yet\n");
        return false;
    }
    const BB_YVK_OsInfoData data{
        .Type = BB_YVK_OsType::VMware,
        .Vendor = BB_YVK_OsVendor::VMware,
        .Bits = 64,
        .Version = {low_word(distro.Version), low_word(distro.SubVersion),
                    low_word(distro.BuildNumber), 0},
        .ServicePack = low_word(distro.ServicePack),
    };
    return LogRecord(BB_CODE_YVK_OS_INFORMATION, bytes::of(data),
                     {distro.Vendor, distro.VersionString});
}

bool BB_LOG_HOST_NAME()
{
    const std::string name = node_name();
    const std::string domain = domain_name();
    return LogRecord(BB_CODE_YVK_HOST_NAME, {},
                     {name, domain.empty() ? name : name + "." + domain});
}

bool BB_LOG_OS_EVENT(const BB_YVK_OsEventData& event, const std::string& source,
                     const std::string& message)
{
    return LogRecord(BB_CODE_YVK_OS_EVENT, bytes::of(event), {source, message});
}

bool bb_wait()
{
    state.sample_request.make();
    state.sample_request.wait();
    return yvk_running;
}

bool usage_sample_awaited()
{
    return state.sample_request.standing();
}

bool get_usage_data()
{
    if (!state.sample_request.wait()) {
        if (yvk_running)
            LOG("get_usage_data(): No sample yet; looking again later.\n");
        return false;
    }
    state.sample_request.met();
    bool read = false;
    if (files::owned_by_root(data_file::usage)) {
        if (const auto listing = files::take(data_file::usage)) {
            state.sample = parse_usage(*listing, state.sample);
            read = true;
        } else {
            LOG("get_usage_data(): Failed opening file %s\n", data_file::usage);
        }
    }
    set_processor_count(state.sample.totalCPUs());
    data_set::usage.release();
    return read;
}

void forget_usage_sample()
{
    state.sample = {};
    set_processor_count(0);
}

bool BB_LOG_DYNAMIC()
{
    if (!state.timeToRefresh.due()) {
        data_set::usage.release();
        return true;
    }
    // This pass's records take the place of those that the log refused of the last one.
    state.refused.reset();
    // The sample at hand may be as old as the last pass: ask for one taken from now on. A request
    // that stands already is still waited for; a sample that comes for it is fresh.
    if (!state.sample_request.standing()) {
        data_set::usage.release();
        state.sample_request.make();
    }
    // The last sample again would be no reading.
    if (!get_usage_data())
        return false;
    // A copy, or a reset in the middle of the pass would have zeros logged as measurements.
    state.logged_sample = state.sample;
    state.refused.set();
    log_refused_usage();
    state.timeToRefresh.restart();
    return true;
}

bool log_refused_usage()
{
    const UsageSample& sample = state.logged_sample;
    const std::pair<UsageRecords, bool (*)(const UsageSample&)> kinds[] = {
        {os_usage, BB_LOG_OS_USAGE},
        {memory_usage, BB_LOG_MEMORY_USAGE},
        {processor_usage, BB_LOG_PROCESSOR_USAGE}};
    for (const auto& [kind, log] : kinds)
        if (state.refused[kind] && log(sample))
            state.refused.reset(kind);
    return state.refused.none();
}

bool usage_refused()
{
    return state.refused.any();
}
