// The storage-controller library: one controller with one enclosure, from the files in /sim/disks.
#include "platform/storelib.h"

#include "sim/common/packet.h"
#include "sim/common/state.h"

#include <algorithm>
#include <cstring>

namespace {

// The one code for every refusal, be it a wrong size, an unknown command, an absent drive or a
// planned failure.
constexpr std::uint32_t failure = 0x8017;

// Not its place in the list, nor a drive's ID its slot: a client that confuses them is found out.
constexpr std::uint32_t controller_id = 7;
constexpr std::uint16_t enclosure_id = 252;
// Bays count from 1, so the drives have the IDs 21 to 28, and bay 3 holds drive 23.
constexpr int id_of_bay_0 = 20;
constexpr int bays = 8;

sim::State controller()
{
    return sim::State("/sim/disks/controller");
}

sim::State drive_in(int bay)
{
    return sim::State("/sim/disks/bay" + std::to_string(bay));
}

// Looked up anew on each call and in ascending order, which the drive list, the counts and the
// enclosure's list share.
std::vector<int> occupied_bays()
{
    std::vector<int> occupied;
    for (int bay = 1; bay <= bays; ++bay)
        if (drive_in(bay).number("present"))
            occupied.push_back(bay);
    return occupied;
}

// A text that fills its field has no NUL.
template <std::size_t width>
void put(char (&field)[width], const std::string& text)
{
    // Nothing is padded, so the records filled through this are zeroed first.
    text.copy(field, width);
}

template <class Reply>
std::uint32_t send(void* buffer, std::uint32_t size, const Reply& reply)
{
    // The size must match exactly. A larger buffer is refused like a smaller one, and nothing is
    // written to it.
    if (size != sizeof reply)
        return failure;
    std::memcpy(buffer, &reply, size);
    return SL_SUCCESS;
}

MR_CTRL_INFO controller_info()
{
    const sim::State state = controller();
    MR_CTRL_INFO info{};
    // One number holds both IDs, the vendor in the lower half: 0x12345678 gives vendor 0x5678 and
    // device 0x1234.
    info.pci.subVendorId = state.number("subsystem") & 0xFFFF;
    info.pci.subDeviceId = state.number("subsystem") >> 16;
    put(info.productName, state.text("product"));
    put(info.serialNo, state.text("serial"));
    put(info.packageVersion, state.text("package"));
    put(info.imageComponent[0].version, state.text("bios"));
    // Counts the drives alone, so it is one less than the count in drive_list(), which includes
    // the enclosure.
    info.pdDiskPresentCount = occupied_bays().size();
    info.adapterOperations.supportEnclEnumeration = 1;
    return info;
}

MR_PD_LIST drive_list()
{
    MR_PD_LIST list{};
    // The enclosure takes the first entry, so even a list without drives has a count of 1. It is
    // the one entry whose device ID equals its enclosure ID.
    MR_PD_ADDRESS& enclosure = list.addr[list.count++];
    enclosure.deviceId = enclosure.enclDeviceId = enclosure_id;
    for (const int bay : occupied_bays()) {
        MR_PD_ADDRESS& drive = list.addr[list.count++];
        drive.deviceId = id_of_bay_0 + bay;
        drive.enclDeviceId = enclosure_id;
        drive.slotNumber = bay;
        // The shift binds tighter than the or, so each bay gets an address of its own: bay 3 ends
        // in 0301.
        drive.sasAddr[0] = 0x5a7a080000000001 | bay << 8;
    }
    return list;
}

MR_PD_INFO drive_info(const sim::State& drive)
{
    MR_PD_INFO info{};
    info.rawSize = drive.number("blocks");
    info.userDataBlockSize = drive.number("block_size");
    info.temperature = drive.number("temperature");
    // The presence of the key counts, not its value: a drive with a wear of 0 still has media type
    // 1.
    info.mediaType = drive.has("wear");
    info.boxNumber = 1;
    // Any protocol other than "ata", or none, is given as 2.
    info.state.ddf.pdType.intf = drive.text("protocol") == "ata" ? 3 : 2;
    info.properties.commissionedSpare = drive.text("role") == "spare";
    info.properties.emergencySpare = drive.text("role") == "emergency_spare";

    // Laid out like a SCSI INQUIRY answer: eight header bytes, then vendor at 8, product at 16,
    // revision at 32 and serial number at 36. The text area starts out as spaces because such
    // fields are padded with spaces, not NULs.
    sim::Packet inquiry{std::string(8, '\0') + std::string(60, ' ')};
    inquiry.put(8, "ZV").put(16, drive.text("model"));
    inquiry.put(32, drive.text("firmware")).put(36, drive.text("serial"));
    inquiry.bytes.copy(reinterpret_cast<char*>(info.inquiryData), sizeof info.inquiryData);
    return info;
}

std::string enclosure_list()
{
    constexpr std::size_t first_record = offsetof(MR_ENCL_LIST_EXT, encl);
    constexpr std::size_t first_id = first_record + offsetof(MR_ENCL_INFO_EXT, pdIdList);
    // There is one ID more than there are bays, because the IDs are indexed by bay number and bays
    // count from 1. Index 0 belongs to no drive.
    constexpr std::size_t size = first_id + (bays + 1) * sizeof(std::uint16_t);

    // The second argument of each number() is the true figure. A key in the controller's file can
    // replace it, so that a client meets sizes and counts that do not fit the list.
    const sim::State lies = controller();
    MR_ENCL_LIST_EXT head{};
    head.totalSize = lies.number("list_size", size);
    head.count = lies.number("list_count", 1);
    MR_ENCL_INFO_EXT& box = head.encl[0];
    box.sizeOfThisEnclInfo = lies.number("record_size", size - first_record);
    box.deviceId = enclosure_id;
    box.pdCount = occupied_bays().size();
    box.slotCount = lies.number("slot_count", bays);
    box.slotOffset = lies.number("slot_offset", 1);
    box.enclConnectorIndex = lies.number("connector_index", 1);

    // Everything starts as 0xFF, so an empty bay reads as ID 0xFFFF.
    sim::Packet list{std::string(size, '\xFF')};
    // Stops where the IDs begin. Copying more of the zeroed head would turn empty bays into ID 0.
    list.put(0, {reinterpret_cast<const char*>(&head), first_id});
    // Bay 3, for example, puts 23 six bytes after the first ID.
    for (const int bay : occupied_bays())
        list.put16(first_id + bay * sizeof(std::uint16_t), id_of_bay_0 + bay);
    return list.bytes;
}

std::uint32_t system_command(const SL_LIB_CMD_PARAM_T& request)
{
    // Tells the client the ID that it must put into its later requests; ProcessLibCommand()
    // refuses any other.
    if (request.cmd == SL_INIT_LIB)
        return send(request.pData, request.dataSize, SL_CTRL_LIST_T{1, 0, {controller_id}});
    return request.cmd == SL_EXIT_LIB ? SL_SUCCESS : failure;
}

std::uint32_t controller_command(const SL_LIB_CMD_PARAM_T& request)
{
    const auto reply = [&](const auto& data) {
        return send(request.pData, request.dataSize, data);
    };
    switch (request.cmd) {
    case SL_GET_CTRL_INFO:
        // A planned failure is counted down before the size is looked at, so a request of the
        // wrong size uses it up as well.
        return controller().count_down("busy_info") ? failure : reply(controller_info());
    case SL_GET_PD_LIST:
        return controller().count_down("busy_drive_list") ? failure : reply(drive_list());
    case SL_GET_DRIVER_VER:
        return reply(MR_DRV_DRIVER_VERSION{"lsi_mr3", "7.708.07.00"});
    case SL_GET_PCI_INFO: {
        if (controller().count_down("busy_pci"))
            return failure;
        MR_DRV_PCI_INFORMATION place{};
        place.busNumber = controller().number("bus");
        return reply(place);
    }
    default:
        return failure;
    }
}

std::uint32_t drive_command(const SL_LIB_CMD_PARAM_T& request)
{
    // Undoes the numbering of drive_list(): ID 23 leads to bay 3.
    sim::State drive = drive_in(request.pdRef.deviceId - id_of_bay_0);
    if (!drive.number("present"))
        return failure;
    // A busy drive falls through to the failure at the end, as the next test is for another
    // command.
    if (request.cmd == SL_GET_PD_INFO && !drive.count_down("busy"))
        return send(request.pData, request.dataSize, drive_info(drive));
    // A drive that is in no volume is not an error: it succeeds with 0 in the first field, where a
    // member has 1.
    if (request.cmd == SL_GET_LD_OF_PD)
        return send(request.pData, request.dataSize,
                    SL_LD_OF_PD_T{drive.text("role") == "member", {}});
    return failure;
}

std::uint32_t firmware_command(const SL_LIB_CMD_PARAM_T& request)
{
    // The size checked here is that of the wrapped command. The answer goes to the buffer that the
    // wrapped command itself names, with its own length.
    if (request.cmd != SL_DCMD_PASSTHRU || request.dataSize != sizeof(SL_DCMD_INPUT_T))
        return failure;
    const auto& dcmd = *static_cast<const SL_DCMD_INPUT_T*>(request.pData);
    if (dcmd.flags != SL_DIR_READ)
        return failure;

    if (dcmd.opCode == MR_DCMD_SAS_CONFIG_GET_CONNECTORS) {
        MR_SAS_CONNECTORS connectors{};
        connectors.count = 2;
        put(connectors.connector[0].name, "Port 0E");
        put(connectors.connector[1].name, controller().text("connector"));
        // As send() does the copying, the transfer length must be exactly that of the record.
        return send(dcmd.pData, dcmd.dataTransferLength, connectors);
    }
    // The planned failure comes last, so only a well-formed request for the list counts it down.
    if (dcmd.opCode != MR_DCMD_ENCL_GET_LIST || dcmd.mbox.b[0] != 1 ||
        controller().count_down("busy_enclosures"))
        return failure;
    // Unlike send(), this takes a buffer of any length and succeeds with as much of the list as
    // fits. A client can therefore read the head first, learn the total size from it and ask
    // again.
    enclosure_list().copy(static_cast<char*>(dcmd.pData), dcmd.dataTransferLength);
    return SL_SUCCESS;
}

} // namespace

std::uint32_t ProcessLibCommand(SL_LIB_CMD_PARAM_T* plcp)
{
    // Comes before the check of the controller's ID, because a client learns that ID only from the
    // answer to SL_INIT_LIB.
    if (plcp->cmdType == SL_SYSTEM_CMD_TYPE)
        return system_command(*plcp);
    if (plcp->ctrlId != controller_id)
        return failure;

    switch (plcp->cmdType) {
    case SL_CTRL_CMD_TYPE:
        return controller_command(*plcp);
    case SL_PD_CMD_TYPE:
        return drive_command(*plcp);
    case SL_PASSTHRU_CMD_TYPE:
        return firmware_command(*plcp);
    default:
        return failure;
    }
}
