// A bundle's description file, and the choice of bundles against the host's module listing.
#include "qvrHost/data_access/bundles.h"
#include "fuzz/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [description, modules] = fuzz::texts<2>(data, size);

    const sw_table bundle = parse_bundle(description);
    parse_install_date(bundle.installdate);
    parse_install_date(bundle.releasedate);
    const std::vector<sw_table> bundles{bundle};
    select_bundles(bundles, modules, [](const std::string& path) { return path.size() % 2 == 0; });
    return 0;
}
