// One installed software bundle, as its description file presents it.
#pragma once

#include <string>
#include <string_view>

struct sw_table {
    std::string name;
    std::string version;
    std::string installdate;
    std::string releasedate;
    std::string vendor;
    std::string acceptancelevel;
    std::string summary;
    std::string description;
    std::string swtag; // "module", "driver" or empty
};

// An element counts when it opens and closes on one line; a later line replaces an earlier one.
sw_table parse_bundle(std::string_view xml);
