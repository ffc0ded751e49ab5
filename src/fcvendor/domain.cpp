#include "fcvendor/domain.h"

#include "common/util/files.h"
#include "common/util/text.h"
#include "platform/qvrfc.h"

#include <filesystem>

namespace {

constexpr const char* driver_directory = "/sys/bus/pci/drivers/lpfc/";
constexpr const char* fc_hosts = "/sys/class/fc_host/";
constexpr const char* scsi_hosts = "/sys/class/scsi_host/";

std::vector<std::string> hosts_in(const std::string& directory)
{
    std::vector<std::string> names = files::list(directory);
    std::erase_if(names, [](const std::string& name) { return !name.starts_with("host"); });
    return names;
}

// Kernels differ in where they keep the name; the first directory that has one decides.
bool has_node_name(std::initializer_list<std::string> directories, const HBA_WWN& NodeWWN)
{
    for (const std::string& directory : directories)
        if (const auto name = files::read(directory + "/node_name"))
            return name->starts_with("0x" + text::hex(NodeWWN));
    return false;
}

// The link leads through ".../pci0000:85/...".
std::optional<HBA_UINT8> domain_in_link(const std::string& link)
{
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(link, unreadable);
    std::string_view rest = text::after(target, "pci");
    const auto domain = text::take_number<unsigned>(rest, 16);
    if (!domain || !rest.starts_with(':'))
        return std::nullopt;
    return static_cast<HBA_UINT8>(*domain);
}

} // namespace

std::optional<HBA_UINT8> getDomainId(const HBA_WWN& NodeWWN)
{
    for (const std::string& function : files::list(driver_directory)) {
        const std::string directory = driver_directory + function + "/";
        for (const std::string& host : hosts_in(directory))
            if (has_node_name({directory + host + "/fc_host/" + host,
                               directory + host + "/fc_host:" + host, fc_hosts + host,
                               scsi_hosts + host},
                              NodeWWN))
                return static_cast<HBA_UINT8>(text::number<unsigned>(function, 16));
    }
    return std::nullopt;
}

int getDomainId1(QVRFC_ADAPTERATTRIBUTES* attributes)
{
    for (const std::string& host : hosts_in(scsi_hosts)) {
        if (!has_node_name({scsi_hosts + host}, attributes->standard.NodeWWN))
            continue;
        if (const auto domain = domain_in_link(scsi_hosts + host + "/device")) {
            attributes->DomainID = *domain;
            return 1;
        }
    }
    attributes->DomainID = QVRFC_ADAPTERATTRIBUTES::unknown_domain;
    return 0;
}
