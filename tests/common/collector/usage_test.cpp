#include "common/collector/usage.h"

#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/text.h"
#include "support/host.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;

std::string batch(const Columns& columns)
{
    std::string names = R"("time",)";
    std::string values = R"("noon",)";
    for (const auto& [name, value] : columns) {
        names += '"' + name + "\",";
        values += '"' + value + "\",";
    }
    return names + "\n" + values + "\n";
}

// The groups have their total behind them, and each value is its processor's number.
std::string processors(int count, std::initializer_list<const char*> groups)
{
    Columns columns;
    for (const char* group : groups)
        for (int i = 0; i <= count; ++i)
            columns.emplace_back(group, std::to_string(i));
    return batch(columns);
}

std::string processor_lines(std::string_view csv)
{
    return std::string(text::after(format_usage(parse_esxtop(csv)), "kursvdMBytes 0\r\n"));
}

TEST(UsageSampler, CountsProcessorsByTheColumnsBetweenTheGroups)
{
    const char* used = "% Processor Time";
    const char* util = "% Util Time";
    EXPECT_EQ(processor_lines(processors(2, {used, util})),
              "cpus 2\r\ncpuUsed0 0\r\ncpuUsed1 100\r\ncpus 2\r\ncpuUtil0 0\r\ncpuUtil1 100\r\n"
              "cores 0\r\n");
    for (const std::string& csv : {processors(2, {used}), processors(2, {util}),
                                   processors(2, {util, used}), std::string(), std::string("\n,")})
        EXPECT_EQ(processor_lines(csv), "cpus 0\r\ncpus 0\r\ncores 0\r\n") << csv;

    const UsageSample big =
        parse_usage(format_usage(parse_esxtop(processors(1030, {used, util, "% Core Util Time"}))));
    for (const std::vector<int>& group : {big.cpuUsed, big.cpuUtil, big.coreUtil}) {
        EXPECT_EQ(group.size(), 1024u);
        EXPECT_EQ(group.back(), 102300);
    }
}

TEST(UsageSampler, TakesDamagedTextsInItsStride)
{
    const std::string csv = batch({{"Cpu Load (1 Minute Avg)", "2147483647.99"},
                                   {"Console MBytes", "7"},
                                   {"Machine MBytes", "8"}});
    const UsageSample cut = parse_esxtop(csv.substr(0, csv.find("\"8")));
    EXPECT_EQ(std::tuple(cut.loadAvg1, cut.cosMBytes, cut.totalMBytes), std::tuple(0, 7, 0));

    const UsageSample kept = parse_usage("cartels 3\r\n", cut);
    EXPECT_EQ(std::tuple(kept.CartelCount, kept.cosMBytes), std::tuple(3, 7));
    EXPECT_EQ(parse_usage(std::string(12, '\n') + "cpus -1\n").totalCPUs(), 0);
    EXPECT_EQ(parse_usage(std::string(12, '\n') + "cpus 2000000000\n").totalCPUs(), 1024);
}

TEST(UsageSampler, WritesTheSampleUnlessDisabledAndTheMemoryFileOnceUnlocked)
{
    catch_stop_signals();
    get_usage();
    EXPECT_TRUE(host::read("/tmp/yvk-bbUsg.txt")
                    .starts_with("cartels 7\r\nworlds 10\r\nloadavg1 25\r\nloadavg5 150\r\n"
                                 "loadavg15 7\r\ntotalMBytes 65536\r\nfreeMBytes 40000\r\n"
                                 "kernelMBytes 1536\r\nnonKernelMBytes 24000\r\ncosMBytes 0\r\n"
                                 "krsvdMBytes 9000\r\nkursvdMBytes 56200\r\ncpus 4\r\n"));

    host::run("rm /tmp/yvk*; touch /tmp/yvk-bbUsageDis /tmp/qvrhomem");
    const host::FastClock clock;
    host::spawn("sh -c 'sleep 3; rm /tmp/qvrhomem'");
    get_usage();
    EXPECT_GE(clock.elapsed(), 3s);
    EXPECT_EQ(files::list("/tmp"),
              (std::vector<std::string>{"yvk-bbUsageDis", "yvk-mem.txt", "yvkbb.done"}));
    EXPECT_EQ(host::read("/tmp/yvk-mem.txt"), "65536 40000 9000 56200\r\n");

    // A lock that its reader left behind when it died holds the sampler up for a few seconds.
    host::run("rm /tmp/yvk-mem.txt /tmp/yvkbb.done; touch /tmp/qvrhomem");
    const auto start = clock.elapsed();
    get_usage();
    EXPECT_LT(clock.elapsed() - start, 10s);
    EXPECT_EQ(files::list("/tmp"),
              (std::vector<std::string>{"yvk-bbUsageDis", "yvk-mem.txt", "yvkbb.done"}));
}

TEST(UsageSampler, ARunOfEsxtopThatFailedIsNoSample)
{
    catch_stop_signals();
    const std::string esxtop = "esxtop -c esxtoprc -b -n 1";
    const std::string header(text::before(host::read(host::listing(esxtop)), "\n"));
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"fails without a word", [&] { host::fail_listing(esxtop, 1); }},
        {"fails after its header", [&] { host::fail_listing(esxtop, 1, header + "\n"); }},
        {"prints nothing", [&] { host::script(esxtop, "true"); }},
    };
    const std::string earlier = "65536 41000 9000 56200\r\n";
    host::write("/tmp/yvk-mem.txt", earlier);
    for (const auto& [run, bring_about] : runs) {
        bring_about();
        get_usage();
        EXPECT_EQ(files::list("/tmp"), std::vector<std::string>{"yvk-mem.txt"}) << run;
        EXPECT_EQ(host::read("/tmp/yvk-mem.txt"), earlier) << run;
    }
}

// A count is that of a ps that ran: one that failed, or printed a complaint in its place, leaves
// the sample unpublished until the next one, but the memory figures of esxtop go out.
TEST(UsageSampler, ProcessCountsOfAFailedListingAreNoSample)
{
    catch_stop_signals();
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"ps -C fails", [] { host::fail_listing("ps -C", 1); }},
        {"ps prints a complaint", [] { host::fail_listing("ps", 1, "ps: no worlds\n", 0); }},
    };
    for (const auto& [run, bring_about] : runs) {
        host::write("/tmp/yvk-mem.txt", "65536 41000 9000 56200\r\n");
        bring_about();
        EXPECT_FALSE(get_usage()) << run;
        EXPECT_EQ(files::list("/tmp"), std::vector<std::string>{"yvk-mem.txt"}) << run;
        EXPECT_EQ(host::read("/tmp/yvk-mem.txt"), "65536 40000 9000 56200\r\n") << run;

        EXPECT_TRUE(get_usage()) << run;
        EXPECT_TRUE(host::read("/tmp/yvk-bbUsg.txt").starts_with("cartels 7\r\nworlds 10\r\n"))
            << run;
        host::run("rm /tmp/yvk*");
    }
}

} // namespace
