#include "qvrFca/fca.h"

#include "common/collector/data_set.h"
#include "common/mib/log.h"
#include "common/mib/notification.h"
#include "common/mib/scalars.h"
#include "common/mib/status.h"
#include "common/mib/table.h"
#include "common/pci/models.h"
#include "common/util/files.h"
#include "common/util/text.h"
#include "qvrFca/data_access/adapters.h"
#include "qvrFca/port_status.h"

#include <algorithm>
#include <utility>

namespace {

constexpr mib::ModuleStatus status{.entry = 16, .health_slot = 13, .major = 1, .minor = 34};
constexpr int status_change_notification = 16028;

struct qvrFcaHostCntlrTable_entry {
    int qvrFcaHostCntlrIndex = 0;
    FcHostStatus qvrFcaHostCntlrStatus{};
    FCHBA_ADAPTER record;
    PortHistory history;

    Condition condition() const { return updateFcaHostCondition(qvrFcaHostCntlrStatus); }
};
using Row = qvrFcaHostCntlrTable_entry;

struct State {
    mib::Table<Row> table;
    RateLimit scan{120s};
} state;

// Empty when the collector has no new listing, or its command failed.
std::string os_listing()
{
    if (!data_set::fc.ready())
        return {};
    const auto listing = files::read(data_file::fc_adapters);
    if (!listing)
        mib::log_error("fcahc: Unable to open file %s.\n", data_file::fc_adapters);
    return listing.value_or("");
}

// Returns whether the row's status has changed.
bool update_row(Row& row, const FCHBA_ADAPTER& record, std::string_view listing)
{
    const FCHBAPORT& port = record.port;
    std::optional<HBA_PORTSTATE> corrected;
    if (!listing.empty())
        corrected =
            check_OS_FC_link(port.portState, listing, record.hba.driverName, port.portWWNstr);

    row.record = record;
    const FcHostStatus now = row.history.update(port.portState, corrected);
    return std::exchange(row.qvrFcaHostCntlrStatus, now) != now;
}

void SendFcaTrap(const Row& row)
{
    mib::notify(
        status_change_notification, row.condition(),
        state.table.varbinds(mib::index(row.qvrFcaHostCntlrIndex), row, {11, 1, 4, 3, 10, 6, 12}));
}

bool is_same_port(const FCHBA_ADAPTER& one, const FCHBA_ADAPTER& other)
{
    return one.adapterNumber == other.adapterNumber && one.port.portNumber == other.port.portNumber;
}

void netsnmp_arch_fcahc_container_load(mib::Rows<Row>& rows)
{
    state.scan.restart();
    if (!load_fc_libraries_when_due())
        return;

    const std::string listing = os_listing();
    Condition FcaCondition = Condition::ok;
    std::vector<const Row*> changed;
    // An adapter counted late moves the ports behind it to later rows; their history goes along.
    mib::Rows<Row> previous = std::exchange(rows, {});
    int index = 0;
    for (const FCHBA_ADAPTER& record : updateFcHbaTable()) {
        const mib::Oid instance = mib::index(++index);
        // A port never read has nothing to tell, and its first reading is its state at start.
        if (!record.port.read)
            continue;
        const auto old = std::ranges::find_if(
            previous, [&](const auto& entry) { return is_same_port(entry.second.record, record); });
        const bool is_new = old == previous.end();
        Row& row = rows[instance] = is_new ? Row{} : std::move(old->second);
        row.qvrFcaHostCntlrIndex = index;
        if (update_row(row, record, listing) && !is_new)
            changed.push_back(&row);
        FcaCondition = std::max(FcaCondition, row.condition());
    }
    status.set_condition(FcaCondition);

    if (!changed.empty())
        send_host_config_chg_to_Mox("QVRFCA");
    for (const Row* row : changed)
        SendFcaTrap(*row);
    data_set::fc.release();
}

// Always 16 octets: zeros for a name that was never read.
std::string world_wide_name(std::string digits)
{
    digits.resize(2 * sizeof(HBA_WWN));
    return digits;
}

// A column's source, out of a member or a function of the row's adapter.
auto of_adapter(auto source)
{
    return [source](const Row& row) { return std::invoke(source, row.record.hba); };
}

int model(const FcHba& hba)
{
    return getFcaHostCntlrModel(hba.subSystemID).bRegModel;
}

std::string world_wide_node_name(const Row& row)
{
    return world_wide_name(row.record.hba.nodeWWNstr);
}

std::string world_wide_port_name(const Row& row)
{
    return world_wide_name(row.record.port.portWWNstr);
}

// Both empty while the adapter has not told where it is.
std::string hardware_location(const FcHba& hba)
{
    return hba.tesmoPass ? text::format("Slot %d", hba.slotnum) : "";
}

std::string pci_location(const FcHba& hba)
{
    if (!hba.tesmoPass)
        return "";
    return text::format("%04x:%02x:%02x.%1x", hba.domainID, hba.busID, hba.device(),
                        hba.function());
}

void initialize_table_qvrFcaHostCntlrTable()
{
    state.table.serve({
        .name = "qvrFcaHostCntlrTable",
        .oid = mib::enterprise({16, 2, 7, 1}),
        .cache = {300s, mib::cache::preload_and_keep_rows},
        .load = netsnmp_arch_fcahc_container_load,
        .columns =
            {
                {1, mib::integer(&Row::qvrFcaHostCntlrIndex)},
                {2, mib::integer(of_adapter(&FcHba::slotnum))}, // qvrFcaHostCntlrSlot
                {3, mib::integer(of_adapter(model))},           // qvrFcaHostCntlrModel
                {4, mib::integer(&Row::qvrFcaHostCntlrStatus)},
                {5, mib::integer(&Row::condition)},      // qvrFcaHostCntlrCondition
                {6, mib::octets(&world_wide_node_name)}, // qvrFcaHostCntlrWorldWideName
                {7, mib::octets("")},                    // qvrFcaHostCntlrStorBoxList
                {8, mib::integer(&Row::condition)},      // qvrFcaHostCntlrOverallCondition
                {9, mib::octets("")},                    // qvrFcaHostCntlrTapeCntlrList
                {10, mib::octets(of_adapter(&FcHba::serialNumber))},
                {11, mib::octets(of_adapter(hardware_location))}, // qvrFcaHostCntlrHwLocation
                {12, mib::octets(&world_wide_port_name)}, // qvrFcaHostCntlrWorldWidePortName
                {13, mib::octets(of_adapter(&FcHba::firmwareVersion))},
                {14, mib::octets(of_adapter(&FcHba::optionROMVersion))},
                {15, mib::octets(of_adapter(pci_location))}, // qvrFcaHostCntlrPciLocation
            },
    });
}

} // namespace

void init_qvrFibreArray()
{
    status.begin_init();
    mib::serve({
        .name = "qvrFca",
        .oid = mib::enterprise({16, 1}),
        .unknown_mode_in = "handle_qvrFcaMibRevMajor",
        .unknown_object_in = "qvrFibreArray_handler",
        .scalars = status.revision_scalars(),
    });
    qvrFca_init();
    initialize_table_qvrFcaHostCntlrTable();
    status.end_init();
}

void qvrFca_deinit()
{
    free_fc_libraries();
}

void check_FcaHostCntlr_status()
{
    if (state.scan.due())
        state.table.load();
}
