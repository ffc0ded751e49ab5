// The file-system listings of df.
#include "qvrHost/data_access/file_systems.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const DfUnit unit : {DfUnit::bytes, DfUnit::kilobytes})
        parse_file_systems(fuzz::text(data, size), unit);
    return 0;
}
