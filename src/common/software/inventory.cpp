#include "common/software/inventory.h"

#include "common/util/files.h"
#include "common/util/text.h"

#include <array>

namespace {

constexpr std::array bundle_directories = {"/var/db/esximg/vibs/",
                                           "/locker/packages/var/db/locker/vibs/"};

std::vector<sw_table> installed;

// Beside each description the database keeps its signature and a copy as it was signed.
bool is_description(std::string_view name)
{
    return !name.starts_with('.') && !text::contains_any(name, {"orig", ".sig"});
}

void get_vib_list(const std::string& directory, std::vector<sw_table>& bundles)
{
    for (const std::string& name : files::list(directory)) {
        if (!is_description(name))
            continue;
        if (const auto xml = files::read(directory + name))
            bundles.push_back(parse_bundle(*xml));
    }
}

} // namespace

void init_sw_installed_table()
{
    get_software_installed_table();
}

void deinit_sw_installed_table()
{
    free_software_installed_table();
}

const std::vector<sw_table>& get_software_installed_table()
{
    free_software_installed_table();
    for (const char* directory : bundle_directories)
        get_vib_list(directory, installed);
    return installed;
}

void free_software_installed_table()
{
    installed = std::vector<sw_table>();
}

std::optional<sw_table> get_sw_entry(std::string_view name)
{
    for (const sw_table& bundle : installed)
        if (bundle.name == name)
            return bundle;
    return std::nullopt;
}
