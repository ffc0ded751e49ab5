#include "bb/daemon.h"

#include "bb/collector_request.h"
#include "bb/debug_log.h"
#include "bb/inventory_records.h"
#include "bb/log_record.h"
#include "bb/messages.h"
#include "bb/os_records.h"
#include "bb/transport.h"
#include "bb/volumes.h"
#include "common/channel/nvram.h"
#include "common/collector/data_set.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/process.h"

#include <bitset>
#include <optional>
#include <utility>

namespace {

constexpr auto turn_length = 60s;
constexpr auto idle_length = 3600s;
constexpr auto volume_period = 300s;

constexpr int status_cleared = 0x8000;

// The kinds of static records, in the order in which they are logged.
enum StaticRecords { os_information, services, drivers, software, static_record_kinds };

struct {
    // A reset has been seen, and what it wiped out is still to be logged again.
    bool Mox_reset = false;
    // The kinds whose records are not all in the log since the start, a clear or a reset.
    std::bitset<static_record_kinds> static_due;
    // For the listings of the services and drivers.
    CollectorRequest static_request{data_set::static_data};
    // The last usage pass could not read a sample; it is finished as soon as one comes.
    bool usage_due = false;
    RateLimit timeToPollKRYstatus{60s};

    // Empty until the stored interval has been read: a read that failed is no interval, and it is
    // asked again at each turn. A read 0 means off.
    std::optional<std::chrono::seconds> usage_interval;
    // These two count turns, so the time that the work takes is not in them. The first counts
    // from the turn that began the last usage pass, however late its sample came.
    std::chrono::seconds since_usage{0};
    std::chrono::seconds since_volumes{0};
} state;

void BB_HANDLE_MOX_RESET()
{
    forget_usage_sample();
    forget_registration();
    // The records that follow in this turn are to find their codes described.
    setMoxReset();
    LOG("bb_yvk:: Krywatch detected Mox reset.\n");
    state.Mox_reset = true;
}

// A query that fails counts as a yes here and as "enabled" below: the records will tell.
bool is_supported()
{
    int status = 0;
    return bb_supported(status) != bb_success;
}

bool BB_GET_KRY_DISABLED()
{
    int status = 0;
    return bb_disabled(status) == bb_log_disabled;
}

// True when the log has been cleared.
bool BB_GET_KRY_STATUS()
{
    const auto handle = main_feeder_handle();
    if (!handle)
        return false;
    int status = 0;
    bb_status(*handle, status);
    LOG("BB_GET_KRY_STATUS: Status = 0x%08x.\n", status);
    if (status & status_cleared)
        LOG("BB_GET_KRY_STATUS: Detected KRY has been cleared.  Re-logging static records...\n");
    return status & status_cleared;
}

constexpr bool from_listings(StaticRecords kind)
{
    return kind == services || kind == drivers;
}

bool listings_due()
{
    return state.static_due[services] || state.static_due[drivers];
}

// Logs the kinds that are due; those that could not all be made or logged stay due. The collector
// may have answered an earlier request; then that answer is taken. While its answer is not there,
// the kinds that need none are logged all the same, and the others wait for it.
bool bb_log_static_data()
{
    bool listings = false;
    if (listings_due()) {
        if (!files::touch(data_file::static_data_request))
            LOG("bb_get_static_data:: Failed to create [%s].\n", data_file::static_data_request);
        state.static_request.make();
        listings = state.static_request.wait();
        if (!listings && !yvk_running)
            return false;
        if (!listings)
            LOG("bb_get_static_data:: No listings yet; looking again later.\n");
    }
    const std::pair<StaticRecords, bool (*)()> kinds[] = {{os_information, BB_LOG_OS_INFORMATION},
                                                          {services, BB_LOG_SERVICE},
                                                          {drivers, BB_LOG_DRIVER},
                                                          {software, BB_LOG_SOFTWARE}};
    for (const auto& [kind, log] : kinds)
        if (state.static_due[kind] && (listings || !from_listings(kind)) && log())
            state.static_due.reset(kind);
    if (listings) {
        data_set::static_data.release();
        state.static_request.met();
    }
    return state.static_due.none();
}

void bb_check_kry_status()
{
    if (!state.timeToPollKRYstatus.take_turn())
        return;
    const bool cleared = BB_GET_KRY_STATUS();
    // Taken before the work, so that a further reset in the middle of it is not lost.
    const bool reset = std::exchange(state.Mox_reset, false);
    if (cleared || reset) {
        state.static_due.set();
        forget_unlogged_inventory();
        request_all_volumes();
    }
    if (state.static_due.none())
        return;

    if (reset)
        setMoxReset();
    if (!bb_log_static_data())
        LOG("Log KRY static data failed\n");
}

void log_usage()
{
    state.usage_due = !BB_LOG_DYNAMIC();
}

void read_usage_interval()
{
    if (state.usage_interval)
        return;
    if (const auto seconds = getIntervalEV(IntervalEV::usage_logging))
        state.usage_interval = std::chrono::seconds(*seconds);
}

void log_start_records()
{
    // The first sample only tells how many processors the usage feeder has to carry.
    get_usage_data();
    BB_LOG_OS_BOOT();
    // What could not be logged is tried again at the next turns.
    state.static_due.set();
    bb_log_static_data();
    log_usage();
    if (!yvk_running)
        return;
    request_all_volumes();
    bb_get_volumes();

    read_usage_interval();
    if (state.usage_interval == 0s && !state.usage_due)
        files::touch(data_file::usage_disabled);
}

void take_turn()
{
    bb_check_kry_status();
    BB_LOG_OS_BOOT();

    read_usage_interval();
    state.since_usage += turn_length;
    const auto interval = state.usage_interval.value_or(0s);
    if (interval > 0s && state.since_usage >= interval) {
        state.since_usage = 0s;
        log_usage();
    } else if (state.usage_due) {
        // A pass whose sample is late, or with the interval off, the pass of the start.
        log_usage();
    } else {
        // What the log refused of the last pass, up to the next.
        if (usage_refused())
            log_refused_usage();
        // The sampler goes on for the sake of the memory figures; it writes no usage file only
        // once the interval is known to be off.
        if (interval == 0s) {
            data_set::usage.release();
            if (state.usage_interval)
                files::touch(data_file::usage_disabled);
        }
    }

    state.since_volumes += turn_length;
    if (yvk_running && (state.since_volumes >= volume_period || volume_pass_due())) {
        bb_get_volumes();
        state.since_volumes = 0s;
    }
}

// The passes that have waited their time for the collector, and whose answer is still to come.
bool waiting_for_listings()
{
    return listings_due() && state.static_request.standing();
}

bool waiting_for_sample()
{
    return state.usage_due && usage_sample_awaited();
}

bool collector_answered()
{
    return (waiting_for_listings() && data_set::static_data.ready()) ||
           (waiting_for_sample() && data_set::usage.ready());
}

// The pause before the next turn. A pass that is waiting for the collector is finished as soon
// as the answer comes, not a turn later; taking the answer ends its request, so each answer is
// met once.
bool pause_between_turns(std::chrono::seconds pause)
{
    const auto end = std::chrono::steady_clock::now() + pause;
    while (yvk_running && (waiting_for_listings() || waiting_for_sample())) {
        if (!wait_until(collector_answered, end))
            return yvk_running;
        if (waiting_for_listings() && data_set::static_data.ready())
            bb_log_static_data();
        if (waiting_for_sample() && data_set::usage.ready())
            log_usage();
    }
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(end - std::chrono::steady_clock::now());
    return left <= 0s ? yvk_running : sleep_while_running(left);
}

void record_until_stopped()
{
    while (BB_GET_KRY_DISABLED())
        if (!sleep_while_running(idle_length))
            return;

    log_start_records();
    // While the log is disabled nothing is written, not even what the collector's answers allow.
    for (bool disabled = false;
         disabled ? sleep_while_running(idle_length) : pause_between_turns(turn_length);) {
        disabled = BB_GET_KRY_DISABLED();
        // The pause after a reset, inside that query, ends early on a stop request.
        if (!yvk_running)
            break;
        if (!disabled)
            take_turn();
    }
    BB_LOG_OS_SHUTDOWN();
    _BB_SHUTDOWN();
}

void run_recorder()
{
    BB_INIT_DEBUG();
    on_Mox_reset(BB_HANDLE_MOX_RESET);
    files::remove(data_file::usage_disabled);
    // The first sample sizes the processor usage feeder; without it the feeder takes the most.
    if (!bb_wait())
        return;

    if (is_supported()) {
        kry_syslog("Krylog System Logger is running...\n");
        record_until_stopped();
    } else {
        kry_syslog("Krylog System is not supported on this server.\n");
        while (sleep_while_running(idle_length)) {
        }
    }
    data_set::usage.release();
}

} // namespace

void bb_main_daemon()
{
    if (yvk_running)
        fork_session(run_recorder);
}
