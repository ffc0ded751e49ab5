/*
 * Runs yvk_esxcli with various arguments and compares its exact output and exit status, whether it
 * leaves the restart marker, and what it stores in NVRAM. Each test passes a table of steps to
 * run_steps(), which runs them in order on the same host. A step therefore depends on the setting
 * that earlier ones left, and cannot be moved or dropped alone.
 */
#include "common/util/files.h"
#include "support/host.h"
#include "support/mp.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

const std::string restart = "YVK will be restarted within 2 minutes.\n";
const std::string out_of_range =
    "Invalid interval value.  Valid range is from 30 seconds to 7 days.";
const std::string usage_log = "CPU and Memory Usage periodic logging to KRY ";

struct Step {
    const char* arguments;
    int status;
    std::string out;
};

// The marker is left by exactly those commands that announce a restart.
void run_steps(std::initializer_list<Step> steps)
{
    // A mismatch does not stop the loop, so the trace names the arguments that each failure
    // belongs to.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments);
        // Removed before each command, so that a marker found afterwards can only come from this
        // step.
        files::remove("/opt/yvk/ptrap.text");
        const host::Result result = host::run(std::string("yvk_esxcli ") + step.arguments);
        EXPECT_EQ(result.out, step.out);
        EXPECT_EQ(result.status, step.status);
        EXPECT_EQ(files::exists("/opt/yvk/ptrap.text"), step.out.ends_with(restart));
    }
}

TEST(Esxcli, SetsShowsAndClearsTheTestTrapInterval)
{
    const std::string enabled = "Periodic Test Trap has been Enabled with interval of ";
    // 5 minutes and 300 seconds are the same interval, so the step after "-e 5 M" changes nothing,
    // and its -d is not carried out either: -s still shows 300 and Enabled. 4294967396 is 2^32 +
    // 100, which cut to 32 bits would pass as a valid 100 seconds. Units are case-sensitive: M is
    // accepted, m is not.
    run_steps({
        {"-d", 0, "Periodic Test Trap is already Disabled.\n"},
        {"-e 30 S", 0, enabled + "[30 second(s)] \n" + restart},
        {"-e 7 Days", 0, enabled + "[7 day(s)] or [604800 second(s)]\n" + restart},
        {"-e 5 M", 0, enabled + "[5 minute(s)] or [300 second(s)]\n" + restart},
        {"-e 300 S -d", 0,
         "Periodic Test Trap is already Enabled with the same Interval [300 second(s)].\n"},
        {"-s", 0,
         "Current Periodic Test Trap Interval is [300] seconds.\nPeriodic Test Trap is Enabled.\n"},
        {"-e 29 S", 255, out_of_range},
        {"-e 8 D", 255, out_of_range},
        {"-e 49711 D", 255, out_of_range}, // 63104 seconds, in 32 bits
        {"-e 4294967396 S", 255, out_of_range},
        {"-e 5 m", 255, "Invalid units.\n"},
        {"-e", 255, "Invalid units.\n"},
    });
    // Four bytes, lowest first: 44 + 1 * 256 = 300 seconds. The refused steps after "-e 5 M" left
    // it as it was.
    EXPECT_EQ(mp::nvram("JVHVM8"), (Bytes{44, 1, 0, 0}));
    run_steps({{"-q -d", 0, "Periodic Test Trap has been Disabled.\n" + restart}});
    EXPECT_EQ(mp::nvram("JVHVM8"), Bytes(4, 0));
}

TEST(Esxcli, SetsShowsAndClearsTheUsageInterval)
{
    // The argument of -n is a choice from 1 to 3, not a time: 3 stands for an hour, printed as
    // 3600 seconds by -n and as 60 minutes by -z. Repeating it announces no restart.
    run_steps({
        {"-x", 0, usage_log + "is already Disabled.\n"},
        {"-n 3", 0, usage_log + "has been Enabled with interval of [3600 ] seconds.\n" + restart},
        {"-n 3", 0, usage_log + "is already Enabled with the same Interval [3600 second(s)].\n"},
        {"-z", 0,
         "Current CPU and Memory Usage periodic logging interval to KRY is [60] minute(s).\n" +
             usage_log + "is Enabled.\n"},
        {"-n 4", 255,
         "Invalid interval value. Valid values are 1 ( 1 minute ), 2 ( 10 minutes ) and "
         "3 ( 1 hour ).\n"},
    });
    // 0x0E10 is 3600, lowest byte first.
    EXPECT_EQ(mp::nvram("JVHVM9"), (Bytes{0x10, 0x0E, 0, 0}));
    run_steps({{"-x", 0, usage_log + "has been Disabled.\n" + restart}});
    EXPECT_EQ(mp::nvram("JVHVM9"), Bytes(4, 0));
}

TEST(Esxcli, AnUnreadableIntervalIsNotTakenForDisabled)
{
    host::set("channel", "taken", "all");
    run_steps({
        {"-d", 1, ""},
        {"-x", 1, "Disable Logging failed [1].  Please try again after sometime.\n"},
        {"-s", 0,
         "Current Periodic Test Trap Interval is [0] seconds.\nPeriodic Test Trap is Disabled.\n"},
    });

    // The channel is given back first, so that the command gets as far as a reply and reports its
    // status 0x81, where a taken channel made -d print nothing.
    host::set("channel", "taken", "");
    mp::spoil_replies(-1, "12:81");
    run_steps({{"-d", 1,
                " Get Periodic Trap Interval Failed! return status [0x81]\n"
                "Set Periodic Trap Interval Failed with error [0x81]!\n"}});
}

TEST(Esxcli, OnlyTheTestTrapNeedsASupportedServer)
{
    // With this ID changed in the PCI listing, -s is refused with exit status 0 and the -x beside
    // it prints nothing. Given alone, -x still works.
    host::edit(host::listing("localcli hardware pci list"), "0x3307", "0x3306");
    run_steps({
        {"-s -x", 0, "YVK Periodic Trap is not supported on this system.\n"},
        {"-x", 0, usage_log + "is already Disabled.\n"},
    });
    EXPECT_THAT(host::syslog(), HasSubstr("YVK Periodic Trap is not supported on this system."));
}

} // namespace
