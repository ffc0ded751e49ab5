#include "common/collector/usage.h"

#include "common/collector/data_set.h"
#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "common/util/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace {

// The commands' output goes to scratch files of the sampler's own, named after these.
constexpr std::string_view esxtop_output = "/tmp/bbFile1";
constexpr std::string_view process_counts = "/tmp/bbFile2";
constexpr std::string_view scratch_suffix = ".txt";

// The memory reader holds its lock for a moment. One held longer was left by a reader that died.
constexpr std::chrono::seconds memory_lock_limit{5};

using Tokens = std::span<const std::string_view>;

int whole(std::string_view token)
{
    return text::take(token, "\"") ? text::number(token) : 0;
}

// esxtop prints two decimals or none.
int hundredths(std::string_view token)
{
    const std::int64_t value =
        std::int64_t{whole(token)} * 100 + text::number(text::after(token, "."));
    return std::in_range<int>(value) ? static_cast<int>(value) : 0;
}

struct Figure {
    const char* key;
    int UsageSample::*value;
    const char* column = nullptr; // a piece of its name in esxtop's header
    int (*read)(std::string_view token) = whole;
};

// In the order of the sample file.
constexpr std::array<Figure, 12> figures{{
    {"cartels", &UsageSample::CartelCount},
    {"worlds", &UsageSample::WorldCount},
    {"loadavg1", &UsageSample::loadAvg1, "Cpu Load (1 Minute Avg)", hundredths},
    {"loadavg5", &UsageSample::loadAvg5, "Cpu Load (5 Minute Avg)", hundredths},
    {"loadavg15", &UsageSample::loadAvg15, "Cpu Load (15 Minute Avg)", hundredths},
    {"totalMBytes", &UsageSample::totalMBytes, "Machine MBytes"},
    {"freeMBytes", &UsageSample::freeMBytes, "\\Memory\\Free MBytes"},
    {"kernelMBytes", &UsageSample::kernelMBytes, "\\Kernel MBytes"},
    {"nonKernelMBytes", &UsageSample::nonKernelMBytes, "NonKernel MBytes"},
    {"cosMBytes", &UsageSample::cosMBytes, "Console MBytes"},
    {"krsvdMBytes", &UsageSample::krsvdMBytes, "Kernel Reserved MBytes"},
    {"kursvdMBytes", &UsageSample::kursvdMBytes, "Kernel Unreserved MBytes"},
}};

struct Batch {
    Tokens names;
    Tokens values;

    std::string_view value(std::size_t column) const
    {
        return column < values.size() ? values[column] : "";
    }

    // names.size() when there is none.
    std::size_t first_column(std::string_view piece) const
    {
        const auto matches = [piece](std::string_view name) { return text::contains(name, piece); };
        return std::ranges::find_if(names, matches) - names.begin();
    }

    std::vector<int> percentages(std::size_t first, std::size_t count) const
    {
        std::vector<int> result(std::min(count, UsageSample::max_processors));
        for (int& percentage : result)
            percentage = hundredths(value(first++));
        return result;
    }
};

// Each of the three groups has a column for every processor, then one for their total.
void read_processors(const Batch& batch, UsageSample& sample)
{
    const std::size_t none = batch.names.size();
    const std::size_t used = batch.first_column("% Processor Time");
    const std::size_t util = batch.first_column("% Util Time");
    const std::size_t core = batch.first_column("% Core Util Time");
    if (util == none || util <= used)
        return;

    const std::size_t count = util - used - 1;
    sample.cpuUsed = batch.percentages(used, count);
    sample.cpuUtil = batch.percentages(util, count);
    if (core != none && core > util)
        sample.coreUtil = batch.percentages(core, count);
}

std::string format_group(const char* count_key, const char* key, const std::vector<int>& values)
{
    std::string lines = text::format("%s %zu\r\n", count_key, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        lines += text::format("%s%zu %d\r\n", key, i, values[i]);
    return lines;
}

// Lines count by their position; the keys are for the human reader.
int next_value(text::Lines& lines, int fallback)
{
    return text::whole_number(text::word(lines.line(), 1)).value_or(fallback);
}

void read_group(text::Lines& lines, int count, std::vector<int>& values)
{
    const std::size_t listed = std::max(count, 0);
    values.resize(std::min(listed, UsageSample::max_processors));
    for (int& value : values)
        value = next_value(lines, value);
    lines.skip(listed - values.size());
}

std::optional<UsageSample> take_sample()
{
    // A run that failed has printed part of a batch or none, and its figures would all read as 0.
    const files::Draft batch = files::Draft::scratch(esxtop_output, scratch_suffix);
    const int status =
        batch ? yvk_systemCmd("esxtop -c /opt/yvk/esxtoprc -b -n 1 ", batch.fd()) : -1;
    const auto csv = batch.content();
    if (status != 0 || !csv || csv->empty())
        return std::nullopt;
    return parse_esxtop(*csv);
}

// A listing of processes has its heading and at least the one that lists them: a count below that
// is that of a ps that failed, whose pipe still gave wc's 0, or that printed a complaint instead.
std::optional<int> process_count(std::string_view line)
{
    constexpr int heading_and_lister = 2;
    const auto count = text::whole_number<int>(text::trim(line));
    if (!count || *count < heading_and_lister)
        return std::nullopt;
    return count;
}

// The counts of cartels and of worlds, which go with the sample.
bool count_processes(UsageSample& sample)
{
    const files::Draft counted = files::Draft::scratch(process_counts, scratch_suffix);
    if (counted) {
        yvk_systemCmd("ps -C | wc -l ", counted.fd());
        yvk_systemCmd("ps | wc -l", counted.fd());
    }
    const auto counts = counted.content();
    if (!counts)
        return false;
    text::Lines lines(*counts);
    const auto cartels = process_count(lines.line());
    const auto worlds = process_count(lines.line());
    if (!cartels || !worlds)
        return false;
    sample.CartelCount = *cartels;
    sample.WorldCount = *worlds;
    return true;
}

} // namespace

UsageSample parse_esxtop(std::string_view csv)
{
    // Both lines end in a comma, so the header's line end opens the first value, the time of day.
    const std::vector<std::string_view> tokens = text::split(csv, ',');
    const auto opens_line = [](std::string_view token) { return token.starts_with('\n'); };
    const std::size_t columns = std::ranges::find_if(tokens, opens_line) - tokens.begin();
    const Batch batch{Tokens(tokens).first(columns), Tokens(tokens).subspan(columns)};

    UsageSample sample;
    for (std::size_t column = 1; column < columns; ++column)
        for (const Figure& figure : figures)
            if (figure.column && text::contains(batch.names[column], figure.column))
                sample.*figure.value = figure.read(batch.value(column));
    read_processors(batch, sample);
    return sample;
}

std::string format_usage(const UsageSample& sample)
{
    std::string lines;
    for (const Figure& figure : figures)
        lines += text::format("%s %d\r\n", figure.key, sample.*figure.value);
    return lines + format_group("cpus", "cpuUsed", sample.cpuUsed) +
           format_group("cpus", "cpuUtil", sample.cpuUtil) +
           format_group("cores", "coreUtil", sample.coreUtil);
}

UsageSample parse_usage(std::string_view listing, UsageSample sample)
{
    text::Lines lines(listing);
    for (const Figure& figure : figures)
        sample.*figure.value = next_value(lines, sample.*figure.value);

    const int processors = next_value(lines, sample.totalCPUs());
    read_group(lines, processors, sample.cpuUsed);
    lines.skip(); // the same count again
    read_group(lines, processors, sample.cpuUtil);
    read_group(lines, next_value(lines, static_cast<int>(sample.coreUtil.size())), sample.coreUtil);
    return sample;
}

bool get_usage()
{
    // Asked before the sample is taken, so that a sample handed over is never older than the
    // request for it. An unread one is left as it is.
    const bool requested = !data_set::usage.ready();
    auto sample = take_sample();
    if (!sample)
        return false;
    // Counts that could not be read leave the request open, but not the memory file behind.
    const bool counted = count_processes(*sample);
    if (requested && counted) {
        if (!files::owned_by_root(data_file::usage_disabled) &&
            !files::replace(data_file::usage, format_usage(*sample)))
            return false;
        data_set::usage.publish();
    }

    if (files::wait_unlocked(data_file::memory_lock, memory_lock_limit))
        files::replace(data_file::memory,
                       text::format("%d %d %d %d\r\n", sample->totalMBytes, sample->freeMBytes,
                                    sample->krsvdMBytes, sample->kursvdMBytes));
    return counted;
}
