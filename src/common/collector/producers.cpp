#include "common/collector/producers.h"

#include "common/collector/data_set.h"
#include "common/collector/distro.h"
#include "common/collector/workaround.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/log.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "common/util/text.h"

#include <cstdio>

namespace {

// With both of these files present, the second stands in for the interface script's output. Anyone
// can make a file in /tmp, so the switch counts only as a plain file of root's.
constexpr const char* entity_test_switch = "/tmp/entity.text";
constexpr const char* entity_test_addresses = "/store/ipv6test.txt";

// Published only when the listing is whole and has its heading: one that failed leaves the
// consumer the last whole one, and the set is produced again at the schedule's pace.
bool list(const std::string& command, std::string_view heading, const std::string& file,
          const DataSet& set)
{
    if (list_whole(command, file, heading) != 0)
        return false;
    set.publish();
    return true;
}

// The lines of one run of the command that contain `filter`, all of them without one. A command
// that fails leaves an empty file, as a filter of its output would. Returns whether it succeeded.
bool list_filtered(const std::string& command, std::string_view filter, const std::string& file,
                   bool counted = false)
{
    files::Draft listing(file);
    const bool listed = list_into(listing, command) == 0;
    const std::optional<std::string> printed = listed ? listing.content() : std::nullopt;
    std::string kept;
    if (printed) {
        std::size_t count = 0;
        for (const std::string_view line : text::lines(*printed))
            if (text::contains(line, filter)) {
                kept.append(line).push_back('\n');
                ++count;
            }
        if (counted)
            kept = std::to_string(count) + "\n" + *printed;
    }
    const bool placed = listing.clear() && listing.write(kept) && listing.put_in_place();
    return placed && printed.has_value();
}

// The listing, behind a line with the number of its lines that contain `filter`. Both come from
// one run, so that the count is that of the listing it stands before. A command that fails leaves
// an empty file, since a count of 0 would say that everything has gone.
bool list_counted(const std::string& command, std::string_view filter, const std::string& file)
{
    return list_filtered(command, filter, file, true);
}

bool list_iscsi_adapter_details()
{
    const auto adapters = files::read(data_file::iscsi_adapters);
    if (!adapters) {
        yvk_syslog("iscsi: Unable to open file %s\n", data_file::iscsi_adapters);
        return false;
    }

    constexpr std::size_t count_and_heading = 3;
    files::Draft details(data_file::iscsi_adapter_details);
    bool listed = false;
    bool succeeded = true;
    for (const std::string_view line : text::lines(*adapters, count_and_heading))
        if (const std::string_view name = text::word(line); !name.empty()) {
            succeeded =
                list_into(details, "localcli iscsi adapter get -A " + shell_quote(name)) == 0 &&
                succeeded;
            listed = true;
        }
    // Without adapters there is no file, as before the first of them is listed.
    if (!listed || !details.put_in_place())
        files::remove(data_file::iscsi_adapter_details);
    return succeeded;
}

} // namespace

// Published only when it can be read: the identity is read once, and then kept.
bool get_hdist_data()
{
    files::Draft identity(data_file::os_version);
    list_into(identity, "localcli system version get");
    list_into(identity, "uname -a");
    identity.put_in_place();
    if (!parse_distro(files::read(data_file::os_version).value_or("")))
        return false;
    data_set::os_version.publish();
    return true;
}

bool get_hfsys_data()
{
    return list("df", "Filesystem", data_file::file_systems, data_set::file_systems);
}

bool get_sysmod_data()
{
    return list("localcli system module list", "Name", data_file::kernel_modules,
                data_set::kernel_modules);
}

bool get_hcswrun_data()
{
    return list("ps -cu", "WID", data_file::sw_running, data_set::sw_running);
}

bool get_hhswrun_data()
{
    return list("ps -cu", "WID", data_file::hr_sw_running, data_set::hr_sw_running);
}

bool get_ent_data()
{
    // The settings hold the host agent's communities.
    constexpr mode_t owner_only = 0600;
    bool listed = false;
    if (files::Draft entity(data_file::entity, owner_only); entity) {
        listed = list_into(entity, "localcli --formatter=xml system snmp get") == 0;
        if (files::owned_by_root(entity_test_switch) && files::exists(entity_test_addresses))
            listed = list_into(entity, std::string("cat ") + entity_test_addresses) == 0 && listed;
        else
            listed = list_into(entity, "python /opt/yvk/intf-mgmt.py") == 0 && listed;
        listed = list_into(entity, "localcli system version get") == 0 && listed;
        entity.put_in_place();
    }
    data_set::entity.publish();
    return listed;
}

bool get_nic_info()
{
    const bool has_route_listing = os_type().isVMwareESXi_5 != EsxiRelease::v5_0;
    const std::pair<const char*, const char*> listings[] = {
        {"localcli network vswitch standard list", data_file::vswitches},
        {"localcli network ip interface list", data_file::ip_interfaces},
        {"localcli network ip interface ipv4 get", data_file::ipv4_addresses},
        {"localcli network ip interface ipv4 get", data_file::ipv4_for_woxd},
        {"localcli network ip interface ipv6 address list", data_file::ipv6_addresses},
        {has_route_listing ? "localcli network ip route ipv4 list" : "esxcfg-route -l",
         data_file::routes},
        {"localcli network nic list", data_file::nics},
    };
    bool listed = true;
    for (const auto& [command, file] : listings)
        listed = list_whole(command, file) == 0 && listed;
    data_set::nic.publish();
    return listed;
}

bool get_fc_data()
{
    const bool listed =
        list_filtered("localcli storage core adapter list", "fc", data_file::fc_adapters);
    data_set::fc.publish(DataSet::Log::syslog);
    return listed;
}

bool get_sas_data()
{
    const bool listed =
        ESXi60U0WA() || write_listing("localcli storage core path list", data_file::sas_paths) == 0;
    const bool adapters_listed =
        list_filtered("localcli storage core adapter list", "lsi_mr3", data_file::sas_adapters);
    data_set::sas.publish();
    return listed && adapters_listed;
}

bool get_iscsi_data()
{
    bool listed = list_counted("localcli iscsi adapter list", "", data_file::iscsi_adapters);
    listed =
        list_counted("localcli iscsi adapter target portal list", "", data_file::iscsi_portals) &&
        listed;
    listed =
        list_counted("localcli iscsi session list", "Adapter", data_file::iscsi_sessions) && listed;
    listed = list_counted("localcli iscsi session connection list", "Adapter",
                          data_file::iscsi_connections) &&
             listed;
    listed = list_iscsi_adapter_details() && listed;
    data_set::iscsi.publish();
    return listed;
}

// Published only when the devices were listed. The USB module searches the first listing that
// lists devices, and asks for another while it has none.
bool get_usb_dev()
{
    if (!ESXi60U0WA() &&
        write_listing("localcli storage core device list", data_file::usb_devices) != 0)
        return false;
    data_set::usb_devices.publish();
    return true;
}

// Without a named device there is nothing to copy, which is no failure.
bool read_usb_log()
{
    const auto named = files::read(data_file::usb_log_device);
    if (!named)
        return true;
    bool copied = true;
    if (const std::string_view device = text::word(text::Lines(*named).line()); !device.empty())
        copied = list_whole(text::format("dd if=%s bs=%zu count=%zu", shell_quote(device).c_str(),
                                         data_file::usb_log_block_size, data_file::usb_log_blocks),
                            data_file::usb_log) == 0;
    data_set::usb_log.publish();
    return copied;
}

bool bb_get_static_data(const std::function<void()>& write_listings)
{
    write_listings();
    if (!yvk_running) // they may be unfinished
        return false;
    files::remove(data_file::static_data_request);
    data_set::static_data.publish(DataSet::Log::syslog);
    return true;
}
