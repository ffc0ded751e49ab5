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

// Returns whether the command succeeded.
bool list(const std::string& command, const std::string& file)
{
    return write_listing(command, file) == 0;
}

// The listing, behind a line with the number of its lines that pass `filter`. A command that
// fails leaves an empty file, since a count of 0 would say that everything has gone.
void list_counted(const std::string& command, const std::string& filter, const std::string& file)
{
    files::Draft listing(file);
    list_into(listing, command + filter + " | wc -l");
    if (list_into(listing, command) != 0)
        listing.clear();
    listing.put_in_place();
}

void list_iscsi_adapter_details()
{
    const auto adapters = files::read(data_file::iscsi_adapters);
    if (!adapters) {
        yvk_syslog("iscsi: Unable to open file %s\n", data_file::iscsi_adapters);
        return;
    }

    constexpr std::size_t count_and_heading = 3;
    files::Draft details(data_file::iscsi_adapter_details);
    bool listed = false;
    for (const std::string_view line : text::lines(*adapters, count_and_heading))
        if (const std::string_view name = text::word(line); !name.empty()) {
            list_into(details, "localcli iscsi adapter get -A " + shell_quote(name));
            listed = true;
        }
    // Without adapters there is no file, as before the first of them is listed.
    if (!listed || !details.put_in_place())
        files::remove(data_file::iscsi_adapter_details);
}

} // namespace

// Published only when it can be read: the identity is read once, and then kept.
void get_hdist_data()
{
    files::Draft identity(data_file::os_version);
    list_into(identity, "localcli system version get");
    list_into(identity, "uname -a");
    identity.put_in_place();
    if (parse_distro(files::read(data_file::os_version).value_or("")))
        data_set::os_version.publish();
}

void get_hfsys_data()
{
    list("df", data_file::file_systems);
    data_set::file_systems.publish();
}

void get_sysmod_data()
{
    list("localcli system module list", data_file::kernel_modules);
    data_set::kernel_modules.publish();
}

void get_hcswrun_data()
{
    list("ps -cu", data_file::sw_running);
    data_set::sw_running.publish();
}

void get_hhswrun_data()
{
    list("ps -cu", data_file::hr_sw_running);
    data_set::hr_sw_running.publish();
}

void get_ent_data()
{
    // The settings hold the host agent's communities.
    constexpr mode_t owner_only = 0600;
    if (files::Draft entity(data_file::entity, owner_only); entity) {
        list_into(entity, "localcli --formatter=xml system snmp get");
        if (files::owned_by_root(entity_test_switch) && files::exists(entity_test_addresses))
            list_into(entity, std::string("cat ") + entity_test_addresses);
        else
            list_into(entity, "python /opt/yvk/intf-mgmt.py");
        list_into(entity, "localcli system version get");
        entity.put_in_place();
    }
    data_set::entity.publish();
}

void get_nic_info()
{
    const bool has_route_listing = os_type().isVMwareESXi_5 != EsxiRelease::v5_0;

    list_whole("localcli network vswitch standard list", data_file::vswitches);
    list_whole("localcli network ip interface list", data_file::ip_interfaces);
    list_whole("localcli network ip interface ipv4 get", data_file::ipv4_addresses);
    list_whole("localcli network ip interface ipv4 get", data_file::ipv4_for_woxd);
    list_whole("localcli network ip interface ipv6 address list", data_file::ipv6_addresses);
    list_whole(has_route_listing ? "localcli network ip route ipv4 list" : "esxcfg-route -l",
               data_file::routes);
    list_whole("localcli network nic list", data_file::nics);
    data_set::nic.publish();
}

void get_fc_data()
{
    list("localcli storage core adapter list | grep fc", data_file::fc_adapters);
    data_set::fc.publish(DataSet::Log::syslog);
}

void get_sas_data()
{
    if (!ESXi60U0WA())
        list("localcli storage core path list", data_file::sas_paths);
    list("localcli storage core adapter list | grep lsi_mr3", data_file::sas_adapters);
    data_set::sas.publish();
}

void get_iscsi_data()
{
    list_counted("localcli iscsi adapter list", "", data_file::iscsi_adapters);
    list_counted("localcli iscsi adapter target portal list", "", data_file::iscsi_portals);
    list_counted("localcli iscsi session list", " | grep Adapter", data_file::iscsi_sessions);
    list_counted("localcli iscsi session connection list", " | grep Adapter",
                 data_file::iscsi_connections);
    list_iscsi_adapter_details();
    data_set::iscsi.publish();
}

// Published only when the devices were listed; the USB module searches that listing once.
void get_usb_dev()
{
    if (!ESXi60U0WA() && !list("localcli storage core device list", data_file::usb_devices))
        return;
    data_set::usb_devices.publish();
}

void read_usb_log()
{
    const auto named = files::read(data_file::usb_log_device);
    if (!named)
        return;
    if (const std::string_view device = text::word(text::Lines(*named).line()); !device.empty())
        list_whole(text::format("dd if=%s bs=%zu count=%zu", shell_quote(device).c_str(),
                                data_file::usb_log_block_size, data_file::usb_log_blocks),
                   data_file::usb_log);
    data_set::usb_log.publish();
}

void bb_get_static_data(const std::function<void()>& write_listings)
{
    write_listings();
    if (!yvk_running) // they may be unfinished
        return;
    files::remove(data_file::static_data_request);
    data_set::static_data.publish(DataSet::Log::syslog);
}
