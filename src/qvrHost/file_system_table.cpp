/*
 * Serves the mounted file systems as a table that is filled from the collector's df listing. The
 * loader picks the unit by the ESXi release, has the listing parsed and files each record under
 * its index. The columns then read the record's fields, derive a text or a percentage from it, or
 * give a constant.
 */
#include "common/collector/data_set.h"
#include "common/mib/condition.h"
#include "common/util/host.h"
#include "common/util/text.h"
#include "qvrHost/data_access/file_systems.h"
#include "qvrHost/tables.h"

namespace {

using Row = netsnmp_fsys_info;

constexpr std::size_t description_width = 254;

mib::Table<Row> file_systems;

void netsnmp_arch_filesys_table_container_load(mib::Rows<Row>& rows)
{
    // Static, so that the last listing is still there at later loads that find no new one.
    static LastListing last;
    const auto& listing = last.consume(data_set::file_systems, data_file::file_systems);
    if (!listing)
        return;
    const bool known_release = os_type().isVMwareESXi_5 != EsxiRelease::other;
    for (Row& row : parse_file_systems(*listing, known_release ? DfUnit::bytes : DfUnit::kilobytes))
        rows[mib::index(row.index)] = std::move(row);
}

std::string description(const Row& row)
{
    // A path "vfat" mounted at "/boot" reads "vfat on /boot".
    return text::cut(text::format("%s on %s", row.path.c_str(), row.device.c_str()),
                     description_width);
}

int percent_used(const Row& row)
{
    // The size is in whole MB, so a file system smaller than 1 MB also counts as 0 here and
    // reports 0 percent, whatever df said.
    return row.size == 0 ? 0 : row.minpercent;
}

} // namespace

void initialize_table_qvrHoFileSysTable()
{
    constexpr int not_known = -1;
    file_systems.serve({
        .name = "qvrHoFileSysTable",
        .oid = mib::enterprise({11, 2, 4, 1}),
        .cache = host_cache,
        .load = netsnmp_arch_filesys_table_container_load,
        .columns =
            {
                {1, mib::integer(&Row::index)},
                {2, mib::octets(description)},
                {3, mib::integer(&Row::size)},
                {4, mib::integer(&Row::used)},
                {5, mib::integer(percent_used)},
                {6, mib::integer(not_known)}, // allocation units
                {7, mib::integer(not_known)}, // of those, the used ones
                {8, mib::integer(Condition::ok)},
                {9, mib::octets(description)},
            },
    });
}
