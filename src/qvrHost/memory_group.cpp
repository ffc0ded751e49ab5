/*
 * Serves four memory figures that a separate sampler leaves in a file. Each read of a figure first
 * runs update_mem_info, which holds the lock file while consume_sample moves a waiting sample into
 * the shared `memory`. When there is nothing to take, the figures of the last sample are served
 * again.
 */
#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "common/mib/scalars.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrHost/tables.h"

namespace {

// In MB, as of the last sample.
struct Memory {
    // Until a first sample has been taken, all four figures read 0.
    int TotalPhysMemSz = 0;
    int FreePhysMemSz = 0;
    int TotalPagingMemSz = 0;
    int FreePagingMemSz = 0;
} memory;

void consume_sample()
{
    const auto sample = files::read(data_file::memory);
    if (!sample)
        return mib::log_error("qvrHostMem: Unable to open file %s\n", data_file::memory);

    std::string_view numbers = text::Lines(*sample).line();
    // The line holds the figures in this order. One that is missing keeps its old value: "4096
    // 1024" changes the two physical figures and leaves the paging ones.
    for (int* figure : {&memory.TotalPhysMemSz, &memory.FreePhysMemSz, &memory.TotalPagingMemSz,
                        &memory.FreePagingMemSz})
        *figure = text::take_number(numbers).value_or(*figure);
    files::remove(data_file::memory);
}

// The lock keeps the usage sampler from writing meanwhile.
void update_mem_info()
{
    if (!files::touch(data_file::memory_lock))
        return mib::log_error("%s: Failed to create runfile %s.\n", _getTime().c_str(),
                              data_file::memory_lock);
    if (files::owned_by_root(data_file::memory))
        consume_sample();
    // Reached also when the sample could not be read, as consume_sample then just returns; a lock
    // left behind would go on holding off the sampler.
    files::remove(data_file::memory_lock);
}

auto current(int Memory::*figure)
{
    return mib::integer([figure] {
        update_mem_info();
        return memory.*figure;
    });
}

} // namespace

void init_qvrHostOsMem()
{
    mib::serve({
        .name = "qvrHostOsMem",
        .oid = mib::enterprise({11, 2, 13}),
        .unknown_mode_in = "handle_memory",
        .unknown_object_in = "handle_memory",
        .scalars =
            {
                {1, current(&Memory::TotalPhysMemSz)},
                {2, current(&Memory::FreePhysMemSz)},
                {3, current(&Memory::TotalPagingMemSz)},
                {4, current(&Memory::FreePagingMemSz)},
            },
    });
}
