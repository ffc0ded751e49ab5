// The host's storage listings, as the SATA and the SAS modules read them, the collector's SATA
// records, and the HBA API's configuration file.
#include "fuzz/input.h"
#include "qvrFca/data_access/hba_conf.h"
#include "qvrIde/data_access/listings.h"
#include "qvrScsi/data_access/drive.h"
#include "qvrScsi/data_access/listings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [devices, paths, smart, adapters] = fuzz::texts<4>(data, size);

    is_path_listing(paths);
    for (const ListedDisk& listed : parse_ata_disks(devices)) {
        parse_path_state(paths, listed.identifier);
        format_disk_record(listed.disk);
    }
    parse_rated_max_temp(smart);
    parse_disk_records(fuzz::text(data, size));

    for (const int base : {10, 16})
        if (const auto uid = find_hba_uid(adapters, {3, 0, 0}, base))
            find_os_name(paths, *uid, text::word(smart));
    placement(devices);

    parse_hba_conf(fuzz::text(data, size));
    return 0;
}
