#include "qvrHost/data_access/bundles.h"

#include "common/util/text.h"

#include <algorithm>

namespace {

using text::contains;
using text::contains_any;

// The kernel module of the first row whose text the bundle's name contains; without one, the module
// is named like the bundle.
struct KernelModule {
    std::string_view bundle;
    std::string_view module;
    bool exact = false; // the listing's first word, instead of any text in it
};

constexpr KernelModule kernel_modules[] = {
    {"mr3", "mr3"},
    {"nmlx5", "nmlx5"},
    {"nmlx4-en", "nmlx4_en"},
    {"nmlx4-core", "nmlx4_core"},
    {"nmlx4-rdma", "nmlx4_rdma"},
    {"bnx2x", "bnx2x"},
    {"bnx2i", "bnx2i"},
    {"bnx2fc", "bnx2fc"},
    {"net-cnic", "cnic", true},
    {"misc-cnic", "cnic_register"},
    {"scsi-zvarray", "zvarray"},
    {"scsi-zvsoftraid", "zvsoftraid"},
    {"zvx-pqstore", "pqstore"},
    {"net-tg3", "tg3"},
};

// Where the maker's tools are installed. The last rule that matches decides.
struct InstallPath {
    std::string_view bundle;
    const char* directory;
    bool whole_name = false;
    bool is_driver = false;
    // With these, the rule gives whichever directory holds the tool, or none.
    const char* other_directory = nullptr;
    const char* tool = nullptr;
};

constexpr InstallPath install_paths[] = {
    {.bundle = "lumq", .directory = "/usr/lib/cim"},
    {.bundle = "zvtools", .directory = "/opt/zvtools"},
    {.bundle = "zvtools-boot", .directory = "/opt/zvtools/boot"},
    {.bundle = "zvmox", .directory = "/usr/lib/vmware/vmkmod", .is_driver = true},
    {.bundle = "zvarraycli",
     .directory = "/opt/zvx/arraycli",
     .other_directory = "/opt/zv/arraycli",
     .tool = "arraycli"},
    {.bundle = "yvk", .directory = "/opt/yvk", .whole_name = true},
};

bool is_vmware(const sw_table& bundle)
{
    return bundle.vendor == "VMW" || bundle.vendor == "VMWARE" || bundle.vendor == "VMware";
}

bool is_supported_inbox(std::string_view name)
{
    return name == "nvme" || name == "lsi-mr3" ||
           contains_any(name, {"igb", "ixgbe", "i40e", "ntg3", "mlx", "ahci", "bnx", "cnic",
                               "zvarray-plugin"});
}

bool isDriverLoaded(std::string_view modules, const KernelModule& wanted)
{
    if (!wanted.exact)
        return !modules.empty() && contains(modules, wanted.module);
    return std::ranges::any_of(text::lines(modules), [&](std::string_view line) {
        return text::word(line) == wanted.module;
    });
}

// Decides for one driver bundle after another, because a family's companion bundles count as in use
// once its base driver has been found loaded.
class DriversInUse {
public:
    explicit DriversInUse(std::string_view modules) : modules_(modules) {}

    bool includes(std::string_view name)
    {
        const auto* row = std::ranges::find_if(kernel_modules, [&](const KernelModule& known) {
            return contains(name, known.bundle);
        });
        bool loaded = isDriverLoaded(
            modules_, row != std::end(kernel_modules) ? *row : KernelModule{name, name});

        bnxtnet_ |= loaded && contains(name, "bnxtnet");
        loaded |= bnxtnet_ && contains(name, "bnxtroce");
        qedentv_ |= loaded && contains(name, "qedentv");
        loaded |= qedentv_ && contains_any(name, {"qedrntv", "qedf", "qedil"});
        loaded |= name == "net-bnx2";
        qfle3_ |= loaded && contains(name, "qfle3");
        return loaded || (qfle3_ && contains_any(name, {"qfle3f", "qfle3i"}));
    }

private:
    std::string_view modules_;
    bool bnxtnet_ = false;
    bool qedentv_ = false;
    bool qfle3_ = false;
};

void get_swpath(netsnmp_swver_entry_t& entry, const std::function<bool(const std::string&)>& exists)
{
    const std::string& name = entry.version_name;
    for (const InstallPath& rule : install_paths) {
        if (rule.whole_name ? name != rule.bundle : !contains(name, rule.bundle))
            continue;
        if (rule.is_driver)
            entry.version_type = SoftwareKind::driver;

        if (!rule.tool || exists(text::format("%s/%s", rule.directory, rule.tool)))
            entry.version_loc = rule.directory;
        else if (exists(text::format("%s/%s", rule.other_directory, rule.tool)))
            entry.version_loc = rule.other_directory;
    }
}

} // namespace

std::vector<netsnmp_swver_entry_t>
select_bundles(std::span<const sw_table> bundles, std::string_view modules,
               const std::function<bool(const std::string& path)>& exists)
{
    std::vector<netsnmp_swver_entry_t> entries;
    DriversInUse drivers(modules);
    for (const sw_table& bundle : bundles) {
        if (is_vmware(bundle) && !is_supported_inbox(bundle.name))
            continue;
        const bool in_kernel = contains_any(bundle.swtag, {"driver", "module"});
        if (in_kernel && !drivers.includes(bundle.name))
            continue;

        netsnmp_swver_entry_t& entry = entries.emplace_back();
        entry.version_index = entries.size();
        entry.version_name = bundle.name;
        entry.version_version = bundle.version;
        entry.version_desc = is_vmware(bundle) ? bundle.summary : bundle.description;
        entry.version_date = parse_install_date(bundle.installdate);
        if (in_kernel) {
            entry.version_loc =
                contains(bundle.swtag, "driver") ? "/usr/lib/vmware/vmkmod" : "/usr/lib/vmware";
        } else {
            entry.version_type = contains_any(bundle.name, {"yvk", "lumq"})
                                     ? SoftwareKind::agent
                                     : SoftwareKind::application;
            entry.version_loc = "/opt";
            get_swpath(entry, exists);
        }
    }
    return entries;
}

mib::DateAndTime parse_install_date(std::string_view date)
{
    const auto piece = [&date](std::string_view delimiter) {
        const int value = text::number(text::before(date, delimiter));
        date = text::after(date, delimiter);
        return value;
    };
    const int year = piece("-");
    const int month = piece("-");
    const int day = piece("T");
    const int hour = piece(":");
    const int minute = piece(":");
    return mib::date_and_time(year, month, day, hour, minute, text::number(date.substr(0, 2)));
}
