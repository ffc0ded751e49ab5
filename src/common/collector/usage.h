// The usage sampler: load, memory and processor figures from one batch run of esxtop, for the
// health-log process and for the host memory group.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Loads and percentages are in hundredths.
struct UsageSample {
    static constexpr std::size_t max_processors = 1024;

    int CartelCount = 0;
    int WorldCount = 0;
    int loadAvg1 = 0;
    int loadAvg5 = 0;
    int loadAvg15 = 0;
    int totalMBytes = 0;
    int freeMBytes = 0;
    int kernelMBytes = 0;
    int nonKernelMBytes = 0;
    int cosMBytes = 0;
    int krsvdMBytes = 0;
    int kursvdMBytes = 0;

    // One element for each logical processor. coreUtil is empty when esxtop has no such columns.
    std::vector<int> cpuUsed;
    std::vector<int> cpuUtil;
    std::vector<int> coreUtil;

    int totalCPUs() const { return static_cast<int>(cpuUsed.size()); }
};

// A figure without a column is 0, and so are the process counts.
UsageSample parse_esxtop(std::string_view csv);

// The form in which the sample travels to the health-log process.
std::string format_usage(const UsageSample& sample);
// What the text lacks stays as it is in `sample`.
UsageSample parse_usage(std::string_view listing, UsageSample sample = {});

// The producer of data_set::usage, while the set is asked for. It writes the memory file with each
// sample it takes; a run of esxtop that fails is no sample, and leaves both as they were. Process
// counts that cannot be read leave the sample unpublished and the memory file written. Returns
// whether it took a whole sample.
bool get_usage();
