// The files through which the collector hands listings to the other processes.
//
// Each data set has a marker. The collector writes the set's files and then creates the marker; a
// consumer reads them while the marker exists and deletes it to ask for the next refresh.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

struct DataSet {
    // Where a producer tells that it could not create the marker.
    enum class Log { library, syslog };

    const char* marker;

    bool ready() const;
    // The producer's last step. A producer that a stop request cut short publishes nothing.
    void publish(Log failures = Log::library) const;
    // The consumer's last step: removes the given files, then the marker.
    void release(std::initializer_list<const char*> consumed = {}) const;

    // For a set of one file: reads the file and releases the set. Gives nothing while the set is
    // not ready, and when the file cannot be read, which goes to the library's log.
    std::optional<std::string> consume(const char* file) const;
};

// For a consumer that deletes its listing: the last one that it read, for the loads that find
// none. A listing that failed is not published, so that the table keeps the rows of the last
// whole one while the collector tries again.
class LastListing {
public:
    // The set's file when it is ready and can be read, else the last one; nothing before the
    // first.
    const std::optional<std::string>& consume(const DataSet& set, const char* file);

private:
    std::optional<std::string> last_;
};

namespace data_set {

inline constexpr DataSet usb_log{"/tmp/yvkusb.done"};
inline constexpr DataSet usb_devices{"/tmp/yvkusbd.done"};
inline constexpr DataSet usage{"/tmp/yvkbb.done"};
inline constexpr DataSet nic{"/tmp/yvknic.done"};
inline constexpr DataSet fc{"/tmp/yvkfc.done"};
inline constexpr DataSet sas{"/tmp/yvksas.done"};
inline constexpr DataSet iscsi{"/tmp/yvkiscsi.done"};
inline constexpr DataSet ide{"/tmp/yvkide.done"};
inline constexpr DataSet entity{"/tmp/yvkent.done"};
inline constexpr DataSet kernel_modules{"/tmp/yvksysmd.done"};
inline constexpr DataSet file_systems{"/tmp/yvkfsys.done"};
inline constexpr DataSet sw_running{"/tmp/yvkqvrsw.done"};
inline constexpr DataSet hr_sw_running{"/tmp/yvkhrsw.done"};
inline constexpr DataSet os_version{"/tmp/yvkdist.done"};
inline constexpr DataSet static_data{"/tmp/yvk.done"};

} // namespace data_set

namespace data_file {

inline constexpr const char* os_version = "/tmp/yvk-distro.txt";
inline constexpr const char* file_systems = "/tmp/yvk-fsys.txt";
inline constexpr const char* kernel_modules = "/tmp/yvk-sysmod.txt";
inline constexpr const char* sw_running = "/tmp/yvk-swrun.txt";
inline constexpr const char* hr_sw_running = "/tmp/yvk-hrswrun.txt";
inline constexpr const char* entity = "/tmp/yvk-ent.txt";

inline constexpr const char* iscsi_adapters = "/tmp/yvk-iscsi1.txt";
inline constexpr const char* iscsi_adapter_details = "/tmp/yvk-iscsi3.txt";
inline constexpr const char* iscsi_portals = "/tmp/yvk-iscsiP1.txt";
inline constexpr const char* iscsi_sessions = "/tmp/yvk-iscsiS1.txt";
inline constexpr const char* iscsi_connections = "/tmp/yvk-iscsiC1.txt";

inline constexpr const char* sas_paths = "/tmp/yvk-sas.txt";
inline constexpr const char* sas_adapters = "/tmp/yvk-sas2.txt";
inline constexpr const char* sata_devices = "/tmp/yvk-sata-dev.txt";
inline constexpr const char* sata_paths = "/tmp/yvk-sata-stat.txt";
inline constexpr const char* sata_smart = "/tmp/yvk-sata-smart.txt";
inline constexpr const char* sata_disks = "/tmp/yvk-sataDisk.txt";
inline constexpr const char* fc_adapters = "/tmp/yvk-fc.txt";

inline constexpr const char* vswitches = "/tmp/yvk-vsw.txt";
inline constexpr const char* ip_interfaces = "/tmp/yvk-ip.txt";
inline constexpr const char* ipv4_addresses = "/tmp/yvk-ipv4.txt";
inline constexpr const char* ipv6_addresses = "/tmp/yvk-ipv6.txt";
inline constexpr const char* routes = "/tmp/yvk-route.txt";
inline constexpr const char* nics = "/tmp/yvk-nic-list.txt";
inline constexpr const char* ipv4_for_woxd = "/opt/yvk/ipv4.txt";

inline constexpr const char* usb_devices = "/tmp/yvk-usb1.txt";
inline constexpr const char* usb_log = "/tmp/yvk-usb3.txt";
// It is a copy of the first blocks of the kit's log device.
inline constexpr std::size_t usb_log_block_size = 512;
inline constexpr std::size_t usb_log_blocks = 128;
inline constexpr std::size_t usb_log_size = usb_log_block_size * usb_log_blocks;
// Written by the USB discovery, for the collector: the device that holds the event log.
inline constexpr const char* usb_log_device = "/tmp/yvk-usbdevname.txt";

inline constexpr const char* usage = "/tmp/yvk-bbUsg.txt";
// Created by the health-log process while it has no use for samples.
inline constexpr const char* usage_disabled = "/tmp/yvk-bbUsageDis";
// Written with each usage sample. It has no marker: its reader holds the lock instead.
inline constexpr const char* memory = "/tmp/yvk-mem.txt";
inline constexpr const char* memory_lock = "/tmp/qvrhomem";

// Created by the health-log process to ask for data_set::static_data.
inline constexpr const char* static_data_request = "/tmp/bbstatic";
inline constexpr const char* drivers = "/tmp/yvk-bbDrv.txt";
inline constexpr const char* services = "/tmp/yvk-bbSvc.txt";

} // namespace data_file
