// yvk_esxcli, the back end of the host's commands for the periodic test trap and the usage log.
// yvkd reads both intervals only when it starts, so a change leaves a marker for its restart.

#include "common/channel/nvram.h"
#include "common/pci/supported.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/process.h"
#include "common/util/text.h"

#include <unistd.h>

#include <array>
#include <cstdio>

namespace {

constexpr const char* PTRAPRESTART = "/opt/yvk/ptrap.text";

constexpr int exit_write_failed = 1;
constexpr int exit_invalid = 255;

// The letter is matched against the start of the unit word, the name appears in the message, and
// the length turns the value into seconds.
struct Unit {
    char letter;
    const char* name;
    std::chrono::seconds length;
};

constexpr std::array<Unit, 4> units{{
    {'D', "day(s)", 24h},
    {'H', "hour(s)", 1h},
    {'M', "minute(s)", 1min},
    {'S', "second(s)", 1s},
}};

// Both limits are themselves allowed.
constexpr std::chrono::seconds shortest_trap_interval = 30s;
constexpr std::chrono::seconds longest_trap_interval = std::chrono::days(7);
// The user picks one of these by its place, counted from 1: 1 gives 60 seconds, 2 gives 600 and 3
// gives 3600.
constexpr std::array<std::chrono::seconds, 3> usage_intervals{1min, 10min, 1h};

// One run of the command. The options are handled in turn until one of them stops it.
class Command {
public:
    Command(bool supported, int value, std::string_view unit)
        : supported_(supported), value_(value), unit_(unit)
    {
    }

    void handle(int option);
    bool stopped() const { return stopped_; }
    int exit_status() const { return exit_status_; }

private:
    void enable_test_trap();
    void disable_test_trap();
    void enable_usage_logging();
    void disable_usage_logging();

    bool store(IntervalEV which, int seconds);
    void stop(int status);

    bool supported_;
    int value_;
    std::string_view unit_;
    bool stopped_ = false;
    // Written by both store() and stop(). It stays 0 when the options only show settings.
    int exit_status_ = 0;
};

// An interval that cannot be read is not known to be anything.
bool is_stored(IntervalEV which, int seconds)
{
    // An empty optional equals no number, so after a failed read the command does not claim that
    // the setting is already in place, but goes on to write it.
    return getIntervalEV(which) == static_cast<std::uint32_t>(seconds);
}

void announce_restart()
{
    std::puts("YVK will be restarted within 2 minutes.");
    // The new interval is already stored at this point, so a marker that cannot be made is only
    // logged and does not change the exit status.
    if (!files::touch(PTRAPRESTART))
        yvk_syslog("yvk_esxcli:  Failed to create file [%s]\n", PTRAPRESTART);
}

void notSupported()
{
    yvk_syslog("YVK Periodic Trap is not supported on this system.\n");
    std::puts("YVK Periodic Trap is not supported on this system.");
}

void show_test_trap()
{
    // An interval that cannot be read is shown as 0, and therefore as Disabled.
    const std::uint32_t interval = getIntervalEV(IntervalEV::test_trap).value_or(0);
    std::printf("Current Periodic Test Trap Interval is [%d] seconds.\n", interval);
    std::puts(interval ? "Periodic Test Trap is Enabled." : "Periodic Test Trap is Disabled.");
}

void show_usage_logging()
{
    const std::uint32_t interval = getIntervalEV(IntervalEV::usage_logging).value_or(0);
    // The interval is stored in seconds and shown in whole minutes: 600 is printed as 10.
    std::printf(
        "Current CPU and Memory Usage periodic logging interval to KRY is [%d] minute(s).\n",
        interval / 60);
    std::puts(interval ? "CPU and Memory Usage periodic logging to KRY is Enabled."
                       : "CPU and Memory Usage periodic logging to KRY is Disabled.");
}

void Command::handle(int option)
{
    // Only the options for the test trap depend on the server. Those for usage logging go on to
    // the switch, and the refusal itself ends with status 0.
    if (!supported_ && (option == 'e' || option == 'd' || option == 's')) {
        notSupported();
        return stop(0);
    }

    switch (option) {
    case 'e':
        return enable_test_trap();
    case 'd':
        return disable_test_trap();
    case 's':
        return show_test_trap();
    case 'n':
        return enable_usage_logging();
    case 'x':
        return disable_usage_logging();
    case 'z':
        return show_usage_logging();
    default:
        return; // getopt has complained
    }
}

void Command::enable_test_trap()
{
    // Only the first letter counts, and it has to be a capital: "M" and "Minutes" both match, "m"
    // does not. An absent unit is an empty string, which matches none.
    const auto* unit = std::ranges::find_if(
        units, [&](const Unit& candidate) { return unit_.starts_with(candidate.letter); });
    if (unit == units.end()) {
        std::puts("Invalid units.");
        return stop(exit_invalid);
    }

    // The product is formed in the 64-bit count of std::chrono::seconds, so a large value cannot
    // wrap round into the valid range. For example, 5 M gives 300 seconds, while 8 D gives 691200
    // and is refused, as 7 days are 604800.
    const std::chrono::seconds interval = value_ * unit->length;
    if (interval < shortest_trap_interval || interval > longest_trap_interval) {
        std::printf("Invalid interval value.  Valid range is from 30 seconds to 7 days.");
        return stop(exit_invalid);
    }

    // The range check above makes the narrowing to int lossless.
    const int seconds = static_cast<int>(interval.count());
    // The comparison is in seconds, so 60 M counts as the same interval as 1 H. Leaving here
    // avoids a needless write and restart.
    if (is_stored(IntervalEV::test_trap, seconds)) {
        std::printf(
            "Periodic Test Trap is already Enabled with the same Interval [%d second(s)].\n",
            seconds);
        return stop(0);
    }
    // A failed write announces no restart and leaves the exit status at 1, but it does not stop
    // the run: options that follow are still handled.
    if (!store(IntervalEV::test_trap, seconds))
        return;

    std::printf("Periodic Test Trap has been Enabled with interval of [%d %s] ", value_,
                unit->name);
    // For a value given in seconds this would only repeat the figure just printed.
    if (unit->length != 1s)
        std::printf("or [%d second(s)]", seconds);
    // Ends the line that the printf calls above left open.
    std::puts("");
    announce_restart();
}

void Command::disable_test_trap()
{
    // Disabled is stored as an interval of 0, which the range check in enable_test_trap() never
    // lets through as a real one.
    if (is_stored(IntervalEV::test_trap, 0)) {
        std::puts("Periodic Test Trap is already Disabled.");
        return stop(0);
    }
    if (!store(IntervalEV::test_trap, 0))
        return;
    std::puts("Periodic Test Trap has been Disabled.");
    announce_restart();
}

void Command::enable_usage_logging()
{
    // The value is a choice here, not a length of time, and the unit word is not looked at. The
    // check keeps the index value_ - 1 inside the table.
    if (value_ < 1 || value_ > std::ssize(usage_intervals)) {
        std::puts("Invalid interval value. Valid values are 1 ( 1 minute ), 2 ( 10 minutes ) and "
                  "3 ( 1 hour ).");
        return stop(exit_invalid);
    }

    const int seconds = static_cast<int>(usage_intervals[value_ - 1].count());
    if (is_stored(IntervalEV::usage_logging, seconds)) {
        std::printf("CPU and Memory Usage periodic logging to KRY is already Enabled with the same "
                    "Interval [%d second(s)].\n",
                    seconds);
        return stop(0);
    }
    if (!store(IntervalEV::usage_logging, seconds))
        return;
    std::printf("CPU and Memory Usage periodic logging to KRY has been Enabled with interval of "
                "[%d ] seconds.\n",
                seconds);
    announce_restart();
}

void Command::disable_usage_logging()
{
    if (is_stored(IntervalEV::usage_logging, 0)) {
        std::puts("CPU and Memory Usage periodic logging to KRY is already Disabled.");
        return stop(0);
    }
    if (!store(IntervalEV::usage_logging, 0)) {
        // store() has just set the exit status, so the number printed is that of the failed write.
        std::printf("Disable Logging failed [%d].  Please try again after sometime.\n",
                    exit_status_);
        return;
    }
    std::puts("CPU and Memory Usage periodic logging to KRY has been Disabled.");
    announce_restart();
}

// The last write decides the exit status.
bool Command::store(IntervalEV which, int seconds)
{
    const bool stored = setIntervalEV(which, seconds);
    exit_status_ = stored ? 0 : exit_write_failed;
    return stored;
}

// Ends the loop in main after the current option. The status given here replaces the one that an
// earlier store() left.
void Command::stop(int status)
{
    stopped_ = true;
    exit_status_ = status;
}

} // namespace

int main(int argc, char* argv[])
{
    restrict_new_modes();
    // The value and the unit have fixed places, so they are taken before getopt reorders the words.
    const auto word = [&](int position) { return position < argc ? argv[position] : ""; };
    // For "-e 10 M" the value is 10 and the unit is M. An absent word becomes an empty string, and
    // the unit is only a view of argv, which outlives the command.
    Command command(check_server_support(), text::number(word(2)), word(3));

    // stopped() is tested before getopt is called, so nothing is parsed after an option has ended
    // the run. No letter in the list takes an argument, which leaves the value and the unit as
    // plain operands.
    for (int option = 0; !command.stopped() && (option = ::getopt(argc, argv, "edsnxz")) != -1;)
        command.handle(option);
    return command.exit_status();
}
