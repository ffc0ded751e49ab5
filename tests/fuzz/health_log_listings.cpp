// What the health-log process reads: the collector's driver and service listings, and the
// file-system listings.
#include "bb/inventory_records.h"
#include "bb/volumes.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [drivers, services, volumes, usage] = fuzz::texts<4>(data, size);
    parse_driver_listing(drivers);
    parse_service_listing(services);
    parse_volumes(volumes);
    parse_volume_usage(usage);
    return 0;
}
