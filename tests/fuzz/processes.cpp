// "ps -cu", as the running-software tables read it.
#include "qvrHost/data_access/processes.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    parse_processes(fuzz::text(data, size));
    return 0;
}
