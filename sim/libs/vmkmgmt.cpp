// libvmkmgmt, with the NVMe driver behind it. The adapters are the files in /sim/nvme.
#include "platform/vmkmgmt.h"

#include "sim/common/packet.h"
#include "sim/common/state.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <memory>

// One of the driver's interfaces: the global one, or an adapter's.
struct vmk_MgmtUserSession {
    // Empty for the global interface; vmk_MgmtUserCallbackInvokeInt tells the two kinds apart by
    // this alone.
    std::string adapter;
};

namespace {

using sim::Packet;
using sim::State;

constexpr std::string_view adapter_prefix = "nvmeMgmt-";
constexpr unsigned list_callback = 16;
constexpr unsigned ioctl_callback = 17;
constexpr unsigned admin_command = 1;
constexpr unsigned command_failed = 0x0BAD0001;

// Room for 64 entries of 80 bytes, the stride that list_adapters uses.
constexpr std::size_t list_size = 5120;
constexpr std::size_t block_size = 120;
constexpr int kelvin = 273;

State hardware(const std::string& name)
{
    return State("/sim/nvme/" + name);
}

// "failures N" fails only the next N of those calls.
bool fails(State state, const std::string& what)
{
    // The name is looked up first, so a call that is not listed under "failing" does not use up
    // the count. Without "failures", a listed call fails every time.
    return std::ranges::count(sim::split(state.text("failing")), what) > 0 &&
           (!state.has("failures") || state.count_down("failures"));
}

bool declares(const vmk_MgmtApiSignature& signature, unsigned callback, std::size_t size)
{
    // Both sizes must match exactly: 4 bytes for the number and the given size for the block that
    // vmk_MgmtUserCallbackInvokeInt will take.
    return std::any_of(signature.callbacks, signature.callbacks + signature.numCallbacks,
                       [&](const vmk_MgmtCallbackInfo& info) {
                           return info.callbackId == callback && info.numParms == 2 &&
                                  info.parmSizes[0] == 4 && info.parmSizes[1] == size;
                       });
}

int list_adapters(std::uint32_t& count, char* entries)
{
    const State driver = hardware("driver");
    if (fails(driver, "list"))
        return EIO;

    Packet list;
    count = 0;
    for (const std::string& name : sim::split(driver.text("adapters"))) {
        // The count gives the entry's place before it goes up: the second adapter starts at 80,
        // with its interface name at 112 and its online flag at 144.
        const std::size_t entry = 80 * std::size_t{count++};
        list.put(entry, name).put(entry + 32, std::string(adapter_prefix) + name);
        list.put_number(entry + 64, 8, hardware(name).number("online"));
    }
    // Copies no more than the packet holds; the caller's bytes past its end stay as they were.
    list.bytes.copy(entries, list_size);
    return 0;
}

std::string padded(std::string text, std::size_t width)
{
    // Also cuts a longer text, which would otherwise run into the next field: serial 4 to 23,
    // model 24 to 63, firmware 64 to 71.
    text.resize(width, ' ');
    return text;
}

Packet identify_controller(const State& disk)
{
    Packet data;
    data.put(4, padded(disk.text("serial"), 20)).put(24, padded(disk.text("model"), 40));
    return data.put(64, padded(disk.text("firmware"), 8)).put8(72, 6); // the arbitration burst
}

// The second of two formats is in use.
Packet identify_namespace(const State& disk)
{
    Packet data;
    // Byte 25 counts formats from zero, so 1 means two. The four-byte formats start at 128, each
    // with its block size as a power of two in its third byte: 130 for format 0 (2^9 = 512) and
    // 134 for format 1, which byte 26 selects.
    data.put_number(0, 8, disk.number("blocks")).put8(25, 1).put8(26, 1);
    return data.put8(130, 9).put8(134, disk.number("block_size_log2"));
}

Packet health_log(const State& disk)
{
    Packet data;
    // The log holds kelvins: 40 degrees Celsius is stored as 313.
    data.put8(0, disk.number("critical_warning")).put16(1, disk.number("temperature") + kelvin);
    return data.put8(5, disk.number("percent_used"))
        .put_number(128, 8, disk.number("power_on_hours"));
}

// Returns whether the command succeeded.
bool execute(const State& disk, Packet& block, Packet& data)
{
    const unsigned ns = block.u32(4);
    const unsigned dword10 = block.u32(40);
    switch (block.u8(0)) {
    case 0x06:
        data = dword10 == 1 ? identify_controller(disk) : identify_namespace(disk);
        // The scripted failure is asked for first, so even a malformed command uses one up.
        return !fails(disk, "identify") && block.u32(88) == 4096 && (dword10 == 1 || ns == 1);
    case 0x02:
        data = health_log(disk);
        // The low half names log page 2; the high half is the length in dwords less one: 0x7F is
        // 128 dwords, or 512 bytes.
        return !fails(disk, "log") && dword10 == 0x007F0002 && ns == 0xFFFFFFFF;
    case 0x0A:
        block.put32(64, disk.number("threshold") + kelvin);
        return !fails(disk, "features") && dword10 == 0x04;
    default:
        // Logged before the outcome is decided, so commands that are made to fail appear too.
        sim::append_line("/sim/nvme/commands", sim::to_hex(block.bytes));
        // The 16-byte completion starts at 64, and its status is the last half word. A device
        // error set here still counts as a command that the driver carried out.
        block.put16(78, disk.number("completion"));
        return !fails(disk, "others");
    }
}

void pass_through(const std::string& adapter, char* raw)
{
    Packet block{std::string(raw, block_size)};
    Packet data;
    // On failure the caller's data buffer is left alone and only the block tells of it. Otherwise
    // the copy stops at the smaller of the caller's length and the data.
    if (!execute(hardware(adapter), block, data))
        block.put32(84, command_failed);
    else if (block.u8(81) == 1)
        data.bytes.copy(*reinterpret_cast<char**>(raw + 104), block.u32(88));
    block.bytes.copy(raw, block_size);
}

} // namespace

int vmk_MgmtUserInit(const vmk_MgmtApiSignature* signature, std::uint64_t /*cookie*/,
                     vmk_MgmtUserHandle* handle)
{
    if (signature->version != 0x01000000 || std::string_view(signature->vendor) != "VMware")
        return EINVAL;

    // Owned here until the end, so the error returns free it and leave the caller's handle unset.
    auto session = std::make_unique<vmk_MgmtUserSession>();
    if (const std::string name = signature->name; name.starts_with(adapter_prefix)) {
        session->adapter = name.substr(adapter_prefix.size());
        if (!declares(*signature, ioctl_callback, block_size) ||
            fails(hardware(session->adapter), "open"))
            return EIO;
    } else if (name != "nvmeMgmt" || !declares(*signature, list_callback, list_size)) {
        return ENOENT;
    }
    *handle = session.release();
    return 0;
}

int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, std::uint64_t /*instance*/,
                                  std::uint32_t callbackId, std::uint32_t numParms, ...)
{
    // Checked before the arguments are read, since reading more than were passed is undefined.
    if (numParms != 2)
        return EINVAL;
    va_list arguments;
    va_start(arguments, numParms);
    auto* number = va_arg(arguments, std::uint32_t*);
    auto* block = va_arg(arguments, char*);
    va_end(arguments);

    if (handle->adapter.empty())
        return callbackId == list_callback ? list_adapters(*number, block) : EINVAL;
    if (callbackId != ioctl_callback || *number != admin_command)
        return EINVAL;
    // The call returns 0 even when the command fails; the caller has to look in the block.
    pass_through(handle->adapter, block);
    return 0;
}

int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle)
{
    // Takes the session back and deletes it on return, after which the handle is dangling.
    const std::unique_ptr<vmk_MgmtUserSession> ended(handle);
    return 0;
}
