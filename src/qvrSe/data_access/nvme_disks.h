// The NVMe disks, one for each adapter of the driver: where they are and how they are doing.
#pragma once

#include "common/disk/wear.h"
#include "common/mib/condition.h"
#include "common/util/bytes.h"

#include <optional>

struct NvmeIdentity {
    std::string model;
    std::string serialnum;
    std::string fwrev;
};

struct NvmeHealth {
    bool critical_warning = false;
    int temp = 0; // in degrees Celsius, as all temperatures here
    std::uint32_t poweronhours = 0;
    std::uint32_t percentused = 0;
};

struct nvme_disk_table {
    std::string devname;
    int bus = 0;
    int dev = 0;
    int func = 0;
    std::string hwloc;
    bool online = false;
    bool opened = false;

    // One for each query; nothing where it failed.
    std::optional<NvmeIdentity> identity;
    std::optional<std::uint64_t> size; // in MiB
    std::optional<NvmeHealth> health;
    std::optional<int> threshold_temp;

    // Takes what an earlier reading knew in place of what could not be read now.
    void fill_gaps_from(const nvme_disk_table& earlier);

    bool overheated() const;
    WearStatus wearStatus() const;
    Condition status() const;
};

// Nothing when the driver does not list its adapters.
std::optional<std::vector<nvme_disk_table>> get_nvme_disks();

NvmeIdentity parse_nvme_controller(ByteView identify);
std::uint64_t parse_nvme_size(ByteView identify_namespace);
NvmeHealth parse_nvme_health(ByteView log_page);
// From the slot description in the host's PCI listing; 0 when it names none.
int parse_nvme_bay(std::string_view slot_description);
