/*
 * Serves two tables of installed software, both built from the same inventory. The first has a row
 * for every bundle, numbered as the inventory lists them. The second has only what select_bundles
 * picks, which also depends on the kernel module listing. The loaders fill the rows, and the two
 * initializers at the end tie each loader to its table and columns.
 */
#include "common/collector/data_set.h"
#include "common/software/inventory.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrHost/data_access/bundles.h"
#include "qvrHost/tables.h"

namespace {

constexpr std::size_t name_width = 63;

// The loader names these fields in designated initializers, which must follow the order of
// declaration.
struct hrSWInstalled_entry {
    std::uint32_t sw_index;
    std::string sw_name;
    HrSoftwareType sw_type;
    mib::DateAndTime sw_date;
};

mib::Table<hrSWInstalled_entry> hr_installed;
mib::Table<netsnmp_swver_entry_t> versions;

void netsnmp_arch_hrSWInstalled_container_load(mib::Rows<hrSWInstalled_entry>& rows)
{
    // The index is the bundle's place in the inventory, from 1. It is no lasting identity: when an
    // earlier bundle goes, those after it move down by one.
    std::uint32_t number = 0;
    for (const sw_table& bundle : get_software_installed_table()) {
        ++number;
        // The tag alone decides the type: a bundle whose tag contains "driver" is reported as 3,
        // any other as 4.
        const bool is_driver = text::contains(bundle.swtag, "driver");
        rows[mib::index(number)] = {
            .sw_index = number,
            .sw_name = text::cut(text::word(bundle.name), name_width),
            .sw_type = is_driver ? HrSoftwareType::device_driver : HrSoftwareType::application,
            .sw_date = parse_install_date(bundle.installdate),
        };
    }
}

// Without a module listing, ever, no driver counts as loaded.
void netsnmp_arch_swver_table_container_load(mib::Rows<netsnmp_swver_entry_t>& rows)
{
    static LastListing last;
    // A string of its own, because select_bundles gets only a view of it and the text must last
    // through that call.
    const std::string modules =
        last.consume(data_set::kernel_modules, data_file::kernel_modules).value_or("");
    // Rows are keyed by the index that the entry carries, not by its place in this loop. Should
    // two entries carry the same one, the later would replace the earlier.
    for (auto& entry : select_bundles(get_software_installed_table(), modules, files::exists))
        rows[mib::index(entry.version_index)] = std::move(entry);
}

} // namespace

void initialize_table_hrSWInstalledTable()
{
    using Row = hrSWInstalled_entry;
    hr_installed.serve({
        .name = "hrSWInstalledTable",
        .oid = mib::mib2({25, 6, 3}),
        .cache = host_cache,
        .load = netsnmp_arch_hrSWInstalled_container_load,
        .columns =
            {
                {1, mib::integer(&Row::sw_index)},
                {2, mib::octets(&Row::sw_name)},
                {3, mib::object_id(mib::zeroDotZero())}, // sw_ID
                {4, mib::integer(&Row::sw_type)},
                {5, mib::octets(&Row::sw_date)},
            },
    });
}

void initialize_table_qvrHoSwVer()
{
    using Row = netsnmp_swver_entry_t;
    // The entries have no status field, so each row reports this value.
    constexpr int status_loaded = 2;
    versions.serve({
        .name = "qvrHoSwVer",
        .oid = mib::enterprise({11, 2, 7, 2}),
        .cache = host_cache,
        .load = netsnmp_arch_swver_table_container_load,
        .columns =
            {
                {1, mib::integer(&Row::version_index)},
                {2, mib::integer(status_loaded)}, // version_status
                {3, mib::integer(&Row::version_type)},
                {4, mib::octets(&Row::version_name)},
                {5, mib::octets(&Row::version_desc)},
                {6, mib::octets(&Row::version_date)},
                {7, mib::octets(&Row::version_loc)},
                {8, mib::octets(&Row::version_version)},
                {9, mib::octets(&Row::version_version)},
            },
    });
}
