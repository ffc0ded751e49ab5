#include "qvrFca/data_access/adapters.h"

#include "common/pci/inventory.h"
#include "common/smbios/smbios.h"
#include "common/util/bytes.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/text.h"
#include "platform/qvrfc.h"
#include "qvrFca/data_access/hba_api.h"

namespace {

constexpr const char* software_fcoe_device = "/vmfs/devices/bnx2fc";
constexpr const char* zvfca_process_name = "yvk-fca";

constexpr std::size_t text_width = 63;
// A count beyond this is no count.
constexpr HBA_UINT32 max_ports = 255;

struct Adapter {
    HBA_UINT32 adapterNumber = 0;
    FcHba hba;
    // Their number is fixed once it has been read, so that no port ever moves to another's row.
    std::vector<FCHBAPORT> ports;
    bool ports_counted = false;

    // A count beyond the limits is no count, and the adapter is taken for one port.
    void count_ports(HBA_UINT32 count)
    {
        ports_counted = count >= 1 && count <= max_ports;
        ports.resize(ports_counted ? count : 1);
        for (HBA_UINT32 n = 0; n < ports.size(); ++n)
            ports[n].portNumber = n;
    }
};

struct State {
    bool loaded = false;
    RateLimit libDelay{120s};
    std::vector<Adapter> adapters;
} state;

// The wrapper can address only one open adapter of a library, so none stays open for long.
class OpenAdapter {
public:
    explicit OpenAdapter(HBA_UINT32 adapterNumber)
    {
        if (std::string name; HBA_GetAdapterName(adapterNumber, name) == HBA_STATUS_OK)
            handle_ = HBA_OpenAdapter(name);
    }
    OpenAdapter(const OpenAdapter&) = delete;
    OpenAdapter& operator=(const OpenAdapter&) = delete;
    ~OpenAdapter()
    {
        if (handle_)
            HBA_CloseAdapter(handle_);
    }

    // Nothing, too, when the adapter did not open.
    std::optional<HBA_ADAPTERATTRIBUTES> attributes() const
    {
        HBA_ADAPTERATTRIBUTES attributes{};
        if (!handle_ || HBA_GetAdapterAttributes(handle_, &attributes) != HBA_STATUS_OK)
            return std::nullopt;
        return attributes;
    }

    std::optional<FCHBAPORT> getFcPortData(HBA_UINT32 portNumber) const
    {
        HBA_PORTATTRIBUTES attributes{};
        if (HBA_GetAdapterPortAttributes(handle_, portNumber, &attributes) != HBA_STATUS_OK)
            return std::nullopt;
        return FCHBAPORT{portNumber, text::hex(attributes.PortWWN), attributes.PortState, true};
    }

private:
    HBA_HANDLE handle_ = 0;
};

void getFcHbaData(FcHba& hba, const HBA_ADAPTERATTRIBUTES& attributes)
{
    const auto version = [](const auto& field) {
        return text::cut(cleanString(bytes::text(field)), text_width);
    };
    hba.serialNumber = cleanString(bytes::text(attributes.SerialNumber));
    hba.nodeWWNstr = text::hex(attributes.NodeWWN);
    hba.optionROMVersion = version(attributes.OptionROMVersion);
    hba.firmwareVersion = version(attributes.FirmwareVersion);
    hba.driverName = text::cut(bytes::text(attributes.DriverName), text_width);
}

// Of the adapter that is open. Only a library with the maker's extension can tell.
std::optional<QVRFC_ADAPTERATTRIBUTES> getTesmoPCIInfo(HBA_UINT32 adapterNumber)
{
    const HBA_LIBRARY_INFO* library = HBA_GetLibraryPath(adapterNumber);
    if (!library)
        return std::nullopt;
    const auto get_attributes = library->hLibrary.find<decltype(QVRFC_GetAdapterAttributes2)>(
        "QVRFC_GetAdapterAttributes2");

    QVRFC_ADAPTERATTRIBUTES attributes{};
    if (!get_attributes || get_attributes(library->trueVendorHandle, &attributes) != HBA_STATUS_OK)
        return std::nullopt;
    return attributes;
}

void getFcHbaPciSlotNum(FcHba& hba, HBA_UINT32 adapterNumber)
{
    const auto found = getTesmoPCIInfo(adapterNumber);
    if (!found)
        return;
    hba.tesmoPass = true;
    hba.subSystemID = found->SubsystemID;
    hba.domainID = found->DomainID == QVRFC_ADAPTERATTRIBUTES::unknown_domain ? 0 : found->DomainID;
    hba.busID = found->BusID;
    hba.devFuncID = found->DevFuncID;
    hba.slotnum = getPCIDeviceSlotNum(hba.busID, hba.device(), hba.function()).value_or(0);
}

void refresh(Adapter& adapter)
{
    const OpenAdapter open(adapter.adapterNumber);
    const auto attributes = open.attributes();
    if (!attributes)
        return;

    // An adapter that could not be read at loading is counted at its first reading.
    if (!adapter.ports_counted)
        adapter.count_ports(attributes->NumberOfPorts);

    FcHba& hba = adapter.hba;
    getFcHbaData(hba, *attributes);
    if (!hba.tesmoPass)
        getFcHbaPciSlotNum(hba, adapter.adapterNumber);
    // Without its location, bus 0 is not the adapter's.
    if (const auto package =
            hba.tesmoPass ? getFwVersionfromBios(hba.busID, hba.device()) : std::nullopt)
        hba.firmwareVersion = text::cut(*package, text_width);

    for (HBA_UINT32 n = 0; n < adapter.ports.size() && n < attributes->NumberOfPorts; ++n)
        if (const auto port = open.getFcPortData(n))
            adapter.ports[n] = *port;
}

// An adapter that cannot be read counts as one port until it is read.
std::vector<Adapter> getNumFcHbaEntries()
{
    std::vector<Adapter> adapters(HBA_GetNumberOfAdapters());
    for (HBA_UINT32 number = 0; number < adapters.size(); ++number) {
        const auto attributes = OpenAdapter(number).attributes();
        adapters[number].adapterNumber = number;
        adapters[number].count_ports(attributes ? attributes->NumberOfPorts : 0);
    }
    return adapters;
}

void qvrFca_init_entries()
{
    set_process_name(zvfca_process_name);
    if (HBA_LoadLibrary() == HBA_STATUS_OK)
        state.adapters = getNumFcHbaEntries();
    set_process_name(main_process_name);
    state.loaded = true;
}

bool check_bnx2fc()
{
    return files::device_owned_by_root(software_fcoe_device);
}

} // namespace

void qvrFca_init()
{
    if (check_bnx2fc())
        state.libDelay.restart();
    else
        qvrFca_init_entries();
}

bool load_fc_libraries_when_due()
{
    if (!state.loaded && state.libDelay.due())
        qvrFca_init_entries();
    return state.loaded;
}

void free_fc_libraries()
{
    HBA_FreeLibrary();
    state.adapters.clear();
}

std::vector<FCHBA_ADAPTER> updateFcHbaTable()
{
    std::vector<FCHBA_ADAPTER> records;
    for (Adapter& adapter : state.adapters) {
        refresh(adapter);
        for (const FCHBAPORT& port : adapter.ports)
            records.push_back({adapter.adapterNumber, adapter.hba, port});
    }
    return records;
}

std::string cleanString(std::string_view attribute)
{
    std::string clean;
    for (const char character : cleanStr(attribute))
        if (character != ' ' || !clean.ends_with(' '))
            clean += character;
    return clean;
}
