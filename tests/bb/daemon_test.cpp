#include "common/util/files.h"
#include "health_log.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>

namespace {

const std::string registration = "class, feeder, descriptors, ";
const std::string static_records = "OS Info, Service, Driver, Software, ";
const std::string usage_records = "OS Usage, Memory Usage, Processor Usage";
const std::string volume_records = "OS Logical Disk, OS Logical Disk Usage";

const std::string datastore = "5d0b9a10-1c2d3e4f-0a1b-02005e100001";
const std::string boot_bank = "5d0b9a08-aa11bb22-33cc-02005e100001";

const std::string esxtop = "esxtop -c esxtoprc -b -n 1";

// Every pass over the static data ends with the volumes; how soon depends on the collector.
HealthLog next_pass()
{
    HealthLog log;
    EXPECT_TRUE(host::eventually([&] {
        std::ranges::copy(HealthLog::take().lines, std::back_inserter(log.lines));
        return log.outline().ends_with(volume_records);
    }));
    return log;
}

// The first turn is 60 s away when it returns.
HealthLog start_recording()
{
    mp::attach();
    host::start_yvkd();
    return next_pass();
}

// "1 2 3:10": each code descriptor, with the number of field descriptors sent behind it.
std::string fields_after_each_code(const HealthLog& log)
{
    std::vector<std::pair<std::string, int>> codes;
    for (const std::string& line : log.lines) {
        if (line.starts_with("code "))
            codes.emplace_back(text::before(text::after(line, " "), ":"), 0);
        else if (line.starts_with("field ") && !codes.empty())
            ++codes.back().second;
    }
    std::string upload;
    for (const auto& [code, fields] : codes)
        upload +=
            (upload.empty() ? "" : " ") + code + (fields == 0 ? "" : ":" + std::to_string(fields));
    return upload;
}

HealthLog during(std::chrono::seconds time)
{
    host::advance(time);
    return HealthLog::take();
}

void expect_prompt_stop()
{
    const std::vector<const char*> names{"yvkd", "yvkd-dc", "yvkd-kry"};
    for (const char* name : names)
        for (const pid_t process : host::pids(name))
            ::kill(process, SIGTERM);
    host::advance(3s);
    for (const char* name : names)
        EXPECT_TRUE(host::pids(name).empty()) << name;
}

TEST(HealthLog, DescribesItsRecordsAndThenTheHost)
{
    host::run("touch -d '2020-02-03 04:05:06' /usr/lib/vmware/vmkmod/lpfc");
    host::edit(host::listing("localcli system version get"), "build-100", "build-65636");
    const HealthLog log = start_recording();

    EXPECT_EQ(log.outline(),
              registration + "OS Boot, " + static_records + usage_records + ", " + volume_records);
    EXPECT_EQ(log.all("feeder "), (Strings{"1: YVK, 962 bytes", "2: YVK, 4 x 8 bytes"}));
    EXPECT_EQ(
        log.all("code "),
        (Strings{"1: OS Boot [03 00 01]", "2: OS Shutdown [03 00 01]", "3: OS Info [05 00 01]",
                 "21: OS Logical Disk [05 00 01]", "5: Driver [05 00 01]",
                 "16: Driver Change [05 00 01]", "6: Service [05 00 01]", "7: Software [05 00 01]",
                 "18: Software Change [05 00 01]", "19: OS Update [05 00 01]",
                 "20: OS Update Change [05 00 01]", "8: OS Crash [01 00 01]",
                 "9: OS Event [01 00 01]", "10: Device Event [03 00 01]", "11: OS Usage [24 04 01]",
                 "12: Memory Usage [24 08 01]", "22: OS Logical Disk Usage [04 00 01]",
                 "13: Processor Usage [24 04 01]", "15: NIC Link [02 00 01]"}));
    EXPECT_EQ(log.all("field ").size(), 82u);
    EXPECT_EQ(
        fields_after_each_code(log),
        "1 2 3:10 21:5 5:6 16:6 6:6 7:5 18:5 19:4 20:4 8:6 9:6 10:4 11:5 12:4 22:2 13:2 15:2");
    EXPECT_EQ(log.all("field 3."),
              (Strings{"0: Type [25 01 01]", "1: Vendor [25 01 01]", "2: Bits [25 02 01]",
                       "3: Major Version [25 02 01]", "4: Minor Version [25 02 01]",
                       "5: Build Number [25 02 01]", "6: Patch Number [25 02 01]",
                       "7: Service Pack [25 02 01]", "8: OS Name [15 00 01]",
                       "9: OS Version [15 00 01]"}));
    EXPECT_EQ(log.all("field 15."), (Strings{"0: Interface [22 04 01]", "1: Flags [62 02 01]"}));

    EXPECT_EQ(log.all("record OS Info, "),
              Strings{"Type=5, Vendor=5, Bits=64, Major Version=6, Minor Version=7, "
                      "Build Number=100, Patch Number=0, Service Pack=0, "
                      R"(OS Name="VMware ESXi", OS Version="6.7.0 Build-65636 Update 3")"});
    EXPECT_EQ(log.all(R"(record Service, Flags=2, Name="yvkd", )"),
              Strings{R"(File="/opt/yvk/yvkd", Version="N/A", Timestamp=" ", )"
                      R"(Vendor="Zorvex Lunder Enterprise")"});
    EXPECT_EQ(log.all(R"(record Driver, Flags=0, Name="lpfc ", )"),
              Strings{R"(File="  /usr/lib/vmware/vmkmod/lpfc ", Version="  12.0.1.0-1OEM.670 ", )"
                      R"(Timestamp=" 2020-02-03 04:05:06.000000000 +0000 ", Vendor=" Fennock ", )"
                      R"(" 0000:86:00:00 0000:86:00:01 0000:af:00:00")"});
    EXPECT_EQ(log.all(R"(record Software, Flags=0, Vendor="Fennock", Name="lpfc", )"),
              Strings{R"(Version="12.0.1.0-1OEM.670", )"
                      R"(Timestamp="2019-07-01T06:05:04.000000+00:00")"});
    EXPECT_EQ(log.all("record OS Usage, "),
              Strings{"Cartel Count=7, World Count=10, CPU Load Avg (1 min)=25, "
                      "CPU Load Avg (5 min)=150, CPU Load Avg (15 min)=7"});
    EXPECT_EQ(log.all("record Memory Usage, "),
              Strings{"Physical Memory MBytes Used=25536, Physical Memory MBytes Free=40000, "
                      "Kernel Memory MBytes Used=1536, NonKernel Memory MBytes Used=24000"});
    EXPECT_EQ(log.all("record Processor Usage, "),
              Strings{"PCPU 0 USED %=1250, PCPU 0 UTIL %=1425, PCPU 0 USED %=304, "
                      "PCPU 0 UTIL %=410, PCPU 0 USED %=3700, PCPU 0 UTIL %=4000, "
                      "PCPU 0 USED %=0, PCPU 0 UTIL %=51"});
    EXPECT_EQ(log.all("record OS Logical Disk, Index=1, "),
              Strings{R"(Maximum Capacity=571392, Volume Identifier=")" + datastore +
                      R"(", Volume Name="datastore1", Capacity Unit="MB")"});
    EXPECT_EQ(log.all("record OS Logical Disk Usage, "),
              (Strings{R"(Volume Utilization=37, Volume Identifier=")" + datastore + '"',
                       R"(Volume Utilization=59, Volume Identifier=")" + boot_bank + '"'}));
    EXPECT_TRUE(text::contains(host::syslog(), "]: Krylog System Logger is running..."));
    EXPECT_FALSE(files::exists("/tmp/kry.debug"));

    expect_prompt_stop();
    EXPECT_EQ(HealthLog::take().lines,
              (Strings{"record OS Shutdown", "feeder 1 gone", "feeder 2 gone"}));
    EXPECT_EQ(start_recording().outline(),
              registration + static_records + usage_records + ", " + volume_records);
}

TEST(HealthLog, TheBootRecordIsTriedUntilItIsWritten)
{
    host::write("/tmp/kry.text", "");
    host::set("mp/health", "refused_records", 1);
    EXPECT_TRUE(start_recording().all("record OS Boot").empty());
    EXPECT_FALSE(files::exists("/tmp/kryboot.marker"));
    EXPECT_TRUE(text::contains(host::read("/tmp/kry.debug"), "LogBlackboxData failed (1)\n"));

    EXPECT_EQ(during(3min).lines, Strings{"record OS Boot"});
    EXPECT_TRUE(files::exists("/tmp/kryboot.marker"));
}

TEST(HealthLog, StaticRecordsRefusedAtTheStartAreLoggedAtTheNextTurn)
{
    host::set("mp/health", "refused_records", 2); // the boot record and the OS Info record
    const HealthLog start = start_recording();
    EXPECT_TRUE(start.all("record OS Info").empty());
    EXPECT_TRUE(text::contains(start.outline(), "Service, Driver, Software")) << start.outline();
    EXPECT_EQ(during(3min).outline(), "OS Info, OS Boot");
    EXPECT_EQ(during(10min).outline(), "");
}

// Whatever the log refused is made once more at the next turn, after a start, a clear and a reset
// alike, and nothing that it took is sent twice.
TEST(HealthLog, WhatTheLogRefusedComesOnceAtTheNextTurn)
{
    const std::tuple<const char*, std::function<void()>, std::string, std::size_t> paths[] = {
        {"start",
         [] {
             mp::attach();
             host::start_yvkd();
         },
         static_records + "OS Boot, " + usage_records + ", " + volume_records,
         // the fixture's 5 services, 9 drivers, 10 bundles and 2 volumes; the boot record, the
         // identity and the 3 usage records
         33},
        {"clear", [] { mp::command({"clear-health-log"}); }, static_records + volume_records, 29},
        {"reset", [] { mp::reset(); }, static_records + volume_records, 29},
    };
    for (const auto& [path, bring_about, outline, records] : paths) {
        host::set("mp/health", "refused_records", -1);
        bring_about();
        host::advance(4min);
        EXPECT_TRUE(text::contains(HealthLog::take().outline(), "refused:")) << path;

        host::set("mp/health", "refused_records", 0);
        const HealthLog log = during(2min);
        EXPECT_EQ(log.outline(), outline) << path;
        EXPECT_EQ(log.all("record ").size(), records) << path;
        EXPECT_EQ(during(6min).outline(), "") << path;
    }
}

// The usage records that the log refuses, once or for good, at an interval of one and of ten
// minutes. What it refused is made again from its own sample at the next turn, up to the next
// interval's pass, which makes all three from a new sample; what it took is not sent again, and
// each record comes at most once an interval.
struct UsageRefusal {
    const char* name;
    int minutes;                              // the interval
    std::vector<std::pair<int, int>> refused; // record code, how many times; -1 for good
    // Of each interval that follows, how many records of each kind come: OS Usage, Memory Usage
    // and Processor Usage.
    std::vector<std::array<std::size_t, 3>> counts;
};

void PrintTo(const UsageRefusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

constexpr int os_usage = 11;
constexpr int memory_usage = 12;
constexpr int processor_usage = 13;

const UsageRefusal usage_refusals[] = {
    {"OsUsageOnceEveryMinute", 1, {{os_usage, 1}}, {{0, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"MemoryUsageOnceEveryMinute",
     1,
     {{memory_usage, 1}},
     {{1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"ProcessorUsageOnceEveryMinute",
     1,
     {{processor_usage, 1}},
     {{1, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"TwoOnceEveryMinute",
     1,
     {{os_usage, 1}, {processor_usage, 1}},
     {{0, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"OneForGoodEveryMinute",
     1,
     {{memory_usage, -1}},
     {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
    {"OsUsageOnceEveryTenMinutes", 10, {{os_usage, 1}}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"MemoryUsageOnceEveryTenMinutes", 10, {{memory_usage, 1}}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"ProcessorUsageOnceEveryTenMinutes",
     10,
     {{processor_usage, 1}},
     {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"TwoOnceEveryTenMinutes",
     10,
     {{os_usage, 1}, {processor_usage, 1}},
     {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
    {"OneForGoodEveryTenMinutes", 10, {{memory_usage, -1}}, {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
};

struct HealthLogRefusingUsage : testing::TestWithParam<UsageRefusal> {};

TEST_P(HealthLogRefusingUsage, GetsEachRecordOnceAnInterval)
{
    const UsageRefusal& refusal = GetParam();
    // The tool's choices 1 and 2.
    ASSERT_EQ(host::run(refusal.minutes == 1 ? "yvk_esxcli -n 1" : "yvk_esxcli -n 2").status, 0);
    start_recording();
    const std::chrono::seconds interval = refusal.minutes * 1min;
    // Each interval is looked at from half-way through the one before, so that the records of its
    // pass, and of the turns after it, are inside.
    host::advance(interval / 2);
    HealthLog::take();
    for (const auto& [code, times] : refusal.refused)
        host::set("mp/health", "refused_records_of_code_" + std::to_string(code), times);

    std::vector<std::array<std::size_t, 3>> counts;
    for (std::size_t round = 0; round < refusal.counts.size(); ++round) {
        const HealthLog log = during(interval);
        counts.push_back({log.all("record OS Usage, ").size(),
                          log.all("record Memory Usage, ").size(),
                          log.all("record Processor Usage, ").size()});
    }
    EXPECT_EQ(counts, refusal.counts);
}

INSTANTIATE_TEST_SUITE_P(, HealthLogRefusingUsage, testing::ValuesIn(usage_refusals),
                         [](const auto& test) { return test.param.name; });

// A record made again is the one that was refused: of the sample that its pass read.
TEST(HealthLog, ARefusedUsageRecordIsMadeAgainFromItsOwnSample)
{
    ASSERT_EQ(host::run("yvk_esxcli -n 2").status, 0); // a pass every ten minutes
    start_recording();
    host::set("mp/health", "refused_records_of_code_" + std::to_string(memory_usage), 1);
    HealthLog pass;
    ASSERT_TRUE(host::eventually(
        [&] {
            std::ranges::copy(HealthLog::take().lines, std::back_inserter(pass.lines));
            return !pass.all("record Processor Usage").empty();
        },
        11min));
    EXPECT_TRUE(pass.all("record Memory Usage").empty()) << pass.outline();
    host::edit(host::listing(esxtop), "40000", "39000");

    const std::string memory_of_the_pass =
        "Physical Memory MBytes Used=25536, Physical Memory MBytes Free=40000, "
        "Kernel Memory MBytes Used=1536, NonKernel Memory MBytes Used=24000";
    const HealthLog retried = during(8min);
    EXPECT_EQ(retried.outline(), "Memory Usage");
    EXPECT_EQ(retried.all("record Memory Usage, "), Strings{memory_of_the_pass});

    const HealthLog next = during(3min);
    EXPECT_EQ(next.outline(), usage_records);
    EXPECT_EQ(next.all("record Memory Usage, "),
              Strings{"Physical Memory MBytes Used=25536, Physical Memory MBytes Free=39000, "
                      "Kernel Memory MBytes Used=1536, NonKernel Memory MBytes Used=24000"});
}

TEST(HealthLog, TheIdentityIsLoggedOnlyAsTheVersionListingGivesIt)
{
    host::fail_listing("localcli system version get", 3);
    const HealthLog start = start_recording();
    EXPECT_TRUE(start.all("record OS Info").empty());
    EXPECT_TRUE(text::contains(start.outline(), "Service, Driver, Software")) << start.outline();

    std::vector<std::string> identities;
    EXPECT_TRUE(host::eventually([&] {
        identities = HealthLog::take().all("record OS Info, ");
        return !identities.empty();
    }));
    EXPECT_EQ(identities,
              Strings{"Type=5, Vendor=5, Bits=64, Major Version=6, Minor Version=7, "
                      "Build Number=100, Patch Number=0, Service Pack=0, "
                      R"(OS Name="VMware ESXi", OS Version="6.7.0 Build-100 Update 3")"});
    EXPECT_EQ(during(10min).outline(), "");
}

TEST(HealthLog, RecordsThatFollowAResetInTheMiddleOfAPassAreDescribed)
{
    ASSERT_EQ(host::run("yvk_esxcli -n 1").status, 0);
    start_recording();
    // The entity file's first update asks the management processor for its addresses over a
    // channel too; it is not to meet the fault that is meant for the health log.
    ASSERT_TRUE(host::eventually([] { return files::exists("/etc/config/ent_mib/yvk.xml"); }));
    // Right after a usage pass the next one is a turn away.
    ASSERT_TRUE(host::eventually(
        [] { return HealthLog::take().outline().ends_with("Memory Usage, Processor Usage"); }));
    const pid_t collector = host::pid("yvkd-dc");
    ::kill(collector, SIGSTOP); // the next pass waits for its sample
    EXPECT_EQ(during(70s).outline(), "");

    host::set("channel", "error", ENODEV);
    host::set("channel", "failing_writes", 1); // met by the first record of the pass
    ::kill(collector, SIGCONT);
    const std::string outline = during(150s).outline();
    EXPECT_TRUE(text::contains(outline, registration + "Memory Usage, Processor Usage")) << outline;
}

TEST(HealthLog, TheMemoryFiguresAndTheUsagePassesAreFresh)
{
    ASSERT_EQ(host::run("yvk_esxcli -n 2").status, 0); // a pass every ten minutes
    start_recording();
    host::advance(3min);
    host::edit(host::listing(esxtop), "40000", "39000");
    EXPECT_TRUE(host::eventually(
        [] { return snmp::get(snmp::enterprise("11.2.13.2.0")) == "int 39000"; }, 80s));

    const HealthLog log = during(8min);
    EXPECT_EQ(log.all("record Memory Usage, "),
              Strings{"Physical Memory MBytes Used=25536, Physical Memory MBytes Free=39000, "
                      "Kernel Memory MBytes Used=1536, NonKernel Memory MBytes Used=24000"});
}

// A reading of the collector's that keeps failing, or a collector that is gone: what needs no
// sample and no listing is logged all the same, and the usage records come as soon as a sample
// does, not one turn later.
struct LastingFault {
    const char* name;
    bool from_the_start;
    void (*bring_about)();
    bool sample_comes_back;
};

void PrintTo(const LastingFault& fault, std::ostream* out)
{
    *out << fault.name;
}

const LastingFault lasting_faults[] = {
    {"EsxtopFailsFromTheStart", true, [] { host::script(esxtop, "exit 1"); }, true},
    {"EsxtopPrintsNothingWhileRunning", false, [] { host::script(esxtop, "exit 0"); }, true},
    {"CollectorIsGone", false,
     [] {
         // Its answer to the last request for listings is the last one there will be. The answer
         // may be taken in the moment that it comes; the request is gone once it is answered.
         ASSERT_TRUE(host::eventually(
             [] { return files::exists("/tmp/yvk.done") || !files::exists("/tmp/bbstatic"); }));
         ::kill(host::pid("yvkd-dc"), SIGKILL);
     },
     false},
};

// Everything in `names` comes, within the time that a pass waits for listings that do not come
// and the turn after it, and no usage record comes meanwhile. The records that need no listing may
// come a turn after the volume records, when the pass before them waited for the listings.
HealthLog expect_all_but_usage(const Strings& names)
{
    const auto logged = [](const HealthLog& log, const std::string& name) {
        return !log.all("record " + name).empty();
    };
    HealthLog log;
    const bool all_came = host::eventually(
        [&] {
            std::ranges::copy(HealthLog::take().lines, std::back_inserter(log.lines));
            return std::ranges::all_of(names, [&](const auto& name) { return logged(log, name); });
        },
        5min);
    EXPECT_TRUE(all_came) << log.outline();
    for (const std::string_view name : {"OS Usage", "Memory Usage", "Processor Usage"})
        EXPECT_FALSE(logged(log, std::string(name))) << log.outline();
    return log;
}

struct HealthLogLastingFault : testing::TestWithParam<LastingFault> {};

TEST_P(HealthLogLastingFault, HoldsUpNothingButTheUsageRecords)
{
    const LastingFault& fault = GetParam();
    const std::string memory = snmp::enterprise("11.2.13.2.0");
    host::write("/sim/esxtop.kept", host::read(host::listing(esxtop)));
    ASSERT_EQ(host::run("yvk_esxcli -n 1").status, 0);
    // Whatever the log refuses is tried again at the next turns: the boot record too.
    host::set("mp/health", "refused_records", -1);
    if (fault.from_the_start)
        fault.bring_about();
    mp::attach();
    host::start_yvkd();
    host::advance(4min);
    if (!fault.from_the_start) {
        fault.bring_about();
        host::advance(4min); // longer than any usage pass waits for its sample
    }
    HealthLog::take();

    host::set("mp/health", "refused_records", 0);
    expect_all_but_usage(
        {"OS Boot", "OS Info", "Software", "OS Logical Disk", "OS Logical Disk Usage"});

    mp::command({"clear-health-log"});
    const HealthLog cleared =
        expect_all_but_usage({"OS Info", "Software", "OS Logical Disk", "OS Logical Disk Usage"});
    EXPECT_EQ(cleared.lines.front(), "cleared");

    host::edit(host::listing("df -u"), "37%", "38%");
    const HealthLog volumes = during(6min);
    EXPECT_EQ(volumes.all("record OS Logical Disk Usage, "),
              Strings{R"(Volume Utilization=38, Volume Identifier=")" + datastore + '"'});
    EXPECT_EQ(volumes.outline(), "OS Logical Disk Usage");
    if (!fault.sample_comes_back)
        return;

    // The figures of the last sample that was read stay served.
    if (!fault.from_the_start) {
        EXPECT_EQ(snmp::get(memory), "int 40000");
    }
    host::edit("/sim/esxtop.kept", "40000", "39000");
    host::script(esxtop, "cat /sim/esxtop.kept");
    host::take_commands();
    HealthLog usage;
    ASSERT_TRUE(host::eventually([&] {
        std::ranges::copy(HealthLog::take().lines, std::back_inserter(usage.lines));
        return std::ranges::any_of(host::take_commands(), [](const std::string& run) {
            return run.starts_with("esxtop");
        });
    }));
    // Taken as soon as it is there, rather than at the next turn.
    host::advance(5s);
    std::ranges::copy(HealthLog::take().lines, std::back_inserter(usage.lines));
    EXPECT_EQ(usage.all("record Memory Usage, "),
              Strings{"Physical Memory MBytes Used=25536, Physical Memory MBytes Free=39000, "
                      "Kernel Memory MBytes Used=1536, NonKernel Memory MBytes Used=24000"});
}

INSTANTIATE_TEST_SUITE_P(, HealthLogLastingFault, testing::ValuesIn(lasting_faults),
                         [](const auto& test) { return test.param.name; });

TEST(HealthLog, UsageFollowsTheStoredInterval)
{
    ASSERT_EQ(host::run("yvk_esxcli -n 1").status, 0);
    start_recording();
    EXPECT_EQ(during(100s).outline(), usage_records);
    expect_prompt_stop();

    mp::set_nvram("JVHVM9", {90, 0, 0, 0});
    start_recording();
    EXPECT_EQ(during(100s).outline(), "");
    EXPECT_EQ(during(40s).outline(), usage_records);
    EXPECT_EQ(during(80s).outline(), "");
    EXPECT_EQ(during(40s).outline(), usage_records);
}

TEST(HealthLog, AnIntervalThatCouldNotBeReadIsReadAgainAtTheNextTurns)
{
    mp::set_nvram("JVHVM9", {60, 0, 0, 0});
    host::set("mp/nvram-faults", "JVHVM9", -1);
    start_recording();
    EXPECT_EQ(during(130s).outline(), "");
    // Not known to be off, so the sampler is not told to stop.
    EXPECT_FALSE(files::exists("/tmp/yvk-bbUsageDis"));

    host::set("mp/nvram-faults", "JVHVM9", 0);
    EXPECT_EQ(during(90s).outline(), usage_records);
}

TEST(HealthLog, WithoutAnIntervalOnlyChangesOfTheVolumesAreLogged)
{
    start_recording();
    host::write(host::listing("df -u"),
                host::read(host::listing("df -u")) + "NFS 1 1 0 99% /vmfs/volumes/unlisted\n");
    host::edit(host::listing("df -u"), "37%", "38%");
    host::edit(host::listing(esxtop), "40000", "39000");
    EXPECT_EQ(during(280s).outline(), "");
    EXPECT_EQ(during(40s).all("record OS Logical Disk Usage, "),
              Strings{R"(Volume Utilization=38, Volume Identifier=")" + datastore + '"'});
    EXPECT_EQ(host::read("/tmp/yvk-mem.txt"), "65536 39000 9000 56200\r\n");

    const std::string volumes = host::listing("localcli storage filesystem list");
    host::write(volumes, host::read(volumes) + "/vmfs/volumes/new\n");
    const HealthLog log = during(5min);
    EXPECT_EQ(log.outline(), volume_records);
    EXPECT_EQ(log.lines.size(), 6u);
}

TEST(HealthLog, IsFilledAgainAfterAClearAndAfterAReset)
{
    start_recording();
    mp::command({"clear-health-log"});
    EXPECT_EQ(next_pass().outline(), "cleared, " + static_records + volume_records);

    mp::reset();
    const HealthLog log = next_pass();
    EXPECT_EQ(log.outline(), registration + static_records + volume_records);
    // The reset has taken the processor count with it.
    EXPECT_EQ(log.all("feeder 4: "), Strings{"YVK, 1024 x 8 bytes"});
    EXPECT_EQ(during(130s).outline(), "");
}

TEST(HealthLog, ARecordRefusedAfterAResetIsMadeAgain)
{
    start_recording();
    mp::reset();
    host::set("mp/health", "refused_records", 1);
    EXPECT_EQ(next_pass().outline(),
              registration + "refused:, Service, Driver, Software, " + volume_records);
    EXPECT_EQ(during(2min).outline(), "OS Info");
}

TEST(HealthLog, WhileDisabledIsAskedOnceAnHour)
{
    start_recording();
    host::stop(host::pid("yvkd"));
    host::stop(host::pid("yvkd-dc"));
    host::set("mp/health", "sw_disable", 1);
    host::edit(host::listing("df -u"), "37%", "38%");
    host::advance(70s);

    host::set("mp/health", "sw_disable", 0);
    EXPECT_EQ(during(62min).outline(), "");
    EXPECT_EQ(during(3min).outline(), "OS Logical Disk Usage");
}

TEST(HealthLog, IsLeftAloneWhereItIsAbsentOrDisabled)
{
    for (const auto& [key, value, message, queries] :
         {std::tuple{"hw_disable", 1, "Krylog System Logger is running...", 2},
          {"present", 0, "Krylog System is not supported on this server.", 1}}) {
        host::set("mp/health", key, value);
        mp::attach();
        host::start_yvkd();
        host::advance(70s);
        expect_prompt_stop();

        EXPECT_TRUE(text::contains(host::syslog(), message));
        EXPECT_EQ(std::ranges::count(mp::take_packets(), 0x11u, &mp::Packet::svc), queries) << key;
    }
}

struct Wait {
    const char* name;
    void (*bring_about)();
    bool ends_with_shutdown_record;
};

// Or the tests' names would end in a dump of pointers.
void PrintTo(const Wait& wait, std::ostream* out)
{
    *out << wait.name;
}

const Wait waits[] = {
    {"ForTheFirstSample",
     [] {
         host::script(esxtop, "rm /tmp/bbFile1.txt");
         mp::attach();
         host::start_yvkd();
     },
     false},
    {"ForTheMemoryLockAndTheListings",
     [] {
         host::write("/tmp/qvrhomem", "");
         mp::attach();
         host::start_yvkd();
     },
     true},
    {"ForALaterSample",
     [] {
         mp::set_nvram("JVHVM9", {60, 0, 0, 0});
         start_recording();
         host::stop(host::pid("yvkd-dc"));
     },
     true},
    {"ForASampleThatIsLate",
     [] {
         mp::set_nvram("JVHVM9", {60, 0, 0, 0});
         start_recording();
         host::script(esxtop, "exit 1");
         host::advance(4min); // the usage pass has given up waiting, and its pause looks on
     },
     true},
    {"ForTheProcessorToComeBack",
     [] {
         start_recording();
         mp::reset();
     },
     true},
    {"ForAChannel",
     [] {
         start_recording();
         host::set("channel", "taken", "all");
         host::set("channel", "failing_writes", 1);
     },
     false},
};

struct HealthLogStop : testing::TestWithParam<Wait> {};

TEST_P(HealthLogStop, EndsTheWait)
{
    GetParam().bring_about();
    during(70s);
    ASSERT_EQ(host::pids("yvkd-kry").size(), 1u);
    expect_prompt_stop();
    EXPECT_EQ(HealthLog::take().all("record ").size(),
              GetParam().ends_with_shutdown_record ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(, HealthLogStop, testing::ValuesIn(waits),
                         [](const auto& test) { return test.param.name; });

} // namespace
