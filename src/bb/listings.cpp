#include "bb/listings.h"

#include "bb/debug_log.h"
#include "bb/system_command.h"
#include "common/collector/data_set.h"
#include "common/pci/inventory.h"
#include "common/software/inventory.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "common/util/text.h"

namespace {

constexpr std::size_t max_word_length = 80;
constexpr std::size_t max_path_length = 80;

bool create_anew(const char* file)
{
    return files::replace(file, "");
}

void write_listing(const char* file, std::size_t count, const std::string& lines)
{
    files::replace(file, text::format("%zu\r\n", count) + lines);
}

std::string pci_locations(const std::vector<PCIDevice>& functions, std::string_view driver)
{
    std::string locations;
    for (const PCIDevice& function : functions)
        if (function.driverName == driver)
            locations += text::format("%s%04x:%02x:%02x:%02x", locations.empty() ? "" : " ",
                                      function.segmentNum, function.busNum, function.deviceNum,
                                      function.functionNum);
    return locations;
}

// Empty for a module without a file. File and version keep the blank that follows their label.
std::string driver_line(const std::string& name, const std::vector<PCIDevice>& functions)
{
    constexpr std::string_view file_label = "Module File:";
    constexpr std::string_view version_label = "Version:";

    const std::string details =
        SystemCommand("localcli system module get -m " + shell_quote(name)).value_or("");
    std::string file;
    std::string version;
    for (std::string_view line : text::lines(details)) {
        line = text::trim(line);
        if (line.starts_with(file_label))
            file = text::from(line, file_label.size());
        else if (text::contains(line, version_label))
            version = text::from(line, version_label.size());
    }
    if (file.empty())
        return {};

    const auto bundle = get_sw_entry(name);
    return text::format("%s | %s | %s | %s | %s | %s\r\n", name.c_str(), file.c_str(),
                        fileTimeStamp(file).c_str(), version.c_str(),
                        bundle ? bundle->vendor.c_str() : "VMware",
                        pci_locations(functions, name).c_str());
}

std::string program_time_stamp(const std::string& command)
{
    const char* first_place = text::contains(command, "/") ? "" : "/sbin/";
    for (const char* place : {first_place, "/bin/", "/etc/", "/etc/init.d/"})
        if (const std::string path = place + command; path.size() <= max_path_length)
            if (std::string stamp = fileTimeStamp(path); !stamp.empty())
                return stamp;
    return {};
}

const char* process_listing_command()
{
    if (os_type().isVMwareClassic)
        return "ps -ea";
    return os_type().isVMwareESXi_5 == EsxiRelease::v6 ? "ps -Ccu" : "ps -C";
}

} // namespace

void BB_GET_DRIVER_DATA()
{
    if (!create_anew(data_file::drivers))
        return;
    const auto modules = SystemCommand("localcli system module list");
    if (!modules)
        return;

    const std::vector<PCIDevice> functions = getPciDeviceInfo();
    std::size_t count = 0;
    std::string lines;
    for (const std::string_view line : text::lines(*modules, 1)) {
        if (!yvk_running)
            return;
        if (const std::string name = text::cut(text::word(line), max_word_length); !name.empty()) {
            ++count;
            lines += driver_line(name, functions);
        }
    }
    write_listing(data_file::drivers, count, lines);
}

void BB_GET_SERVICE_DATA()
{
    if (!create_anew(data_file::services)) {
        LOG("BB_GET_SERVICE_DATA: dest file creation failed\n");
        return;
    }
    const auto processes = SystemCommand(process_listing_command());
    if (!processes) {
        LOG("BB_GET_SERVICE_DATA: system cmd failed\n");
        return;
    }

    const bool classic = os_type().isVMwareClassic;
    std::size_t count = 0;
    std::string lines;
    for (const std::string_view line : text::lines(*processes, classic ? 1 : 2)) {
        if (!yvk_running)
            return;
        const std::string command = text::cut(text::word(line, 3), max_word_length);
        if (command.empty())
            continue;
        const std::string name =
            classic ? command : text::cut(text::word(line, 2), max_word_length);
        ++count;
        lines += text::format("%s %s %s\r\n", name.c_str(), command.c_str(),
                              program_time_stamp(command).c_str());
    }
    write_listing(data_file::services, count, lines);
}
