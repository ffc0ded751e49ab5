// The collector's own listings: the version listing with uname's line, esxtop's batch output,
// and the usage sample that it hands on.
#include "common/collector/distro.h"
#include "common/collector/usage.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [version, esxtop, sample] = fuzz::texts<3>(data, size);
    parse_distro(version);
    parse_usage(format_usage(parse_esxtop(esxtop)));
    parse_usage(sample);
    return 0;
}
