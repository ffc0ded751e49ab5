#include "woxd/mode.h"

#include "common/channel/agentx.h"
#include "common/channel/nvram.h"
#include "common/pci/supported.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/process.h"
#include "woxd/log.h"
#include "woxd/presence.h"
#include "woxd/stop_request.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int tries = 3;
// Both processes look at the stop file every second, but a greeting of the management processor
// may keep the parent for three polls of 10 s.
constexpr std::chrono::seconds longest_stop = 40s;
constexpr std::chrono::milliseconds stop_check = 100ms;

constexpr std::uint8_t disabled = 0;
constexpr std::uint8_t enabled = 1;

bool setRevModeConfig(std::uint8_t mode)
{
    const auto reply = write_variable(woxEV, bytes::of(mode));
    return reply && reply->ucStatus == NvramReply::success;
}

// Nothing when the mode cannot be read. One that does not exist is created as disabled.
std::optional<std::uint8_t> getRevModeConfig()
{
    const auto reply =
        read_or_create(woxEV, bytes::of(disabled), [] { setRevModeConfig(disabled); });
    if (!reply || reply->ucStatus != NvramReply::success)
        return std::nullopt;
    return bytes::read<std::uint8_t>(reply->ucData);
}

// A write counts when the value reads back.
bool store_mode(std::uint8_t mode)
{
    for (int attempt = 0; attempt < tries; ++attempt) {
        setRevModeConfig(mode);
        std::this_thread::sleep_for(1s);
        if (getRevModeConfig() == mode)
            return true;
    }
    return false;
}

bool request_stop()
{
    for (int tries_left = tries; tries_left > 0; --tries_left) {
        if (files::touch(stop_wox_rev))
            return true;
        debuglog("Failed to create [%s]. retry [%d]\n", stop_wox_rev, tries_left);
    }
    return false;
}

// Whether the instance has ended. Until it has, an -E that follows would find it and take the stop
// back.
bool await_stop()
{
    for (auto waited = 0ms; waited < longest_stop; waited += stop_check) {
        if (!reverse_instance_running())
            return true;
        std::this_thread::sleep_for(stop_check);
    }
    return !reverse_instance_running();
}

} // namespace

bool passes_support_gate()
{
    if (check_server_support())
        return true;
    woxlog(LOG_INFO, "WOX is not supported on this system.\n");
    std::puts("WOX is not supported on this system.");
    return false;
}

bool reverse_instance_running()
{
    // Without its lock, an instance is known only by its processes' name; none starts meanwhile.
    return presence::held(reverse_instance).value_or(other_process_named(reverse_process_name));
}

bool reverse_mode_enabled()
{
    return getRevModeConfig().value_or(disabled) != disabled;
}

bool store_reverse_mode_enabled()
{
    return store_mode(enabled);
}

int show_reverse_mode()
{
    if (!passes_support_gate())
        return 0;
    const std::uint8_t mode = getRevModeConfig().value_or(disabled);
    std::puts(mode == disabled ? "WOX Reverse Mode is Disabled." : "WOX Reverse Mode is Enabled.");
    std::puts(reverse_instance_running() ? "WOX Reverse Proxy Service is running."
                                         : "WOX Reverse Proxy Service is not running.");
    return mode;
}

int disable_reverse_mode()
{
    if (!passes_support_gate())
        return EXIT_SUCCESS;
    woxlog(LOG_INFO, "esxcli: Disable and stop WOX Reverse Proxy Service.\n");
    constexpr const char* not_stopped =
        "Failed to stop WOX Reverse Proxy Service.  Please try again later.";

    // No instance starts while this one looks. Without the lock none can start at all.
    Fd starting;
    if (presence::hold(reverse_start, starting, longest_start_wait) == presence::Outcome::busy) {
        std::puts(not_stopped);
        return EXIT_FAILURE;
    }
    const std::optional<std::uint8_t> mode = getRevModeConfig();
    const bool running = reverse_instance_running();
    if (running) {
        std::puts("Stopping WOX Reverse Proxy Service...");
        if (!request_stop()) {
            std::puts(not_stopped);
            return EXIT_FAILURE;
        }
    } else {
        std::puts("WOX Reverse Proxy Service is Not Running.");
    }
    files::remove(agentx::wox_rev_file);
    starting.reset(); // the instance takes it as it ends
    if (running && !await_stop()) {
        std::puts(not_stopped);
        return EXIT_FAILURE;
    }

    if (mode == disabled) {
        std::puts("WOX Reverse Mode is already disabled.");
        return EXIT_SUCCESS;
    }
    std::puts("Disabling WOX Reverse Mode...");
    if (!store_mode(disabled))
        std::puts("Failed to disable WOX Reverse Mode.  Please try again later.");
    return EXIT_SUCCESS;
}
