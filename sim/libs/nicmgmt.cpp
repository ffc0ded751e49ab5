// libnicmgmt: the native drivers of the ports in /sim/nic.
#include "platform/nicmgmt.h"

#include "sim/common/nic.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Unlike a plain copy this always ends the text, at the cost of its last character: a field of 32
// takes 31 and the NUL.
template <std::size_t N>
void store(char (&field)[N], const std::string& text)
{
    field[text.copy(field, N - 1)] = '\0';
}

// `numFilled` is the room on entry and the number of names on return, even when they do not fit.
// Three names with room for two give 3 and false, and no name is written, so the caller can come
// back with enough room.
bool fill(NicMgmtNameList& list, std::initializer_list<const char*> names)
{
    const bool fits = names.size() <= list.numFilled;
    list.numFilled = names.size();
    for (std::size_t i = 0; fits && i < names.size(); ++i)
        store(list.names[i].text, names.begin()[i]);
    return fits;
}

bool get_properties(const sim::Nic& nic, NicMgmtProperties& properties)
{
    // All three lists are tried before any result is judged, so one failed call tells the caller
    // every size it needs.
    const std::array fitted{
        fill(properties.supportedPortsInfo, {"FIBRE"}),
        fill(properties.advLinkModesInfo, {"Auto", "1000BaseT/Full", "10000BaseT/Full"}),
        fill(properties.wakeOnOptionsInfo, {}),
    };
    if (std::ranges::count(fitted, false) > 0)
        return false;

    store(properties.linkStatus, nic.link_up() ? "Up" : "Down");
    store(properties.duplexSetting, nic.full_duplex() ? "Full" : "Half");
    store(properties.macAddress, nic.text("mac"));
    store(properties.pciAddress, nic.text("address"));
    // A port without a link reports speed 0, whatever its file says.
    properties.linkSpeed = nic.link_up() ? nic.number("speed") : 0;
    properties.linkDetected = nic.link_up();
    return true;
}

// The counters are given in the record's order.
void get_stats(const sim::Nic& nic, void* result)
{
    // The record is treated as a row of 64-bit counters. Those not given stay 0, and any beyond
    // the record's end are ignored.
    std::array<std::uint64_t, sizeof(NicMgmtStats) / sizeof(std::uint64_t)> counters{};
    const auto given = sim::split(nic.text("counters"));
    for (std::size_t i = 0; i < std::min(given.size(), counters.size()); ++i)
        counters[i] = std::stoull(given[i]);
    std::memcpy(result, counters.data(), sizeof counters);
}

void get_driver_info(const sim::Nic& nic, NicMgmtDriverInfo& info)
{
    store(info.driverName, nic.text("driver"));
    store(info.fwVersion, nic.text("firmware"));
    store(info.busInfo, nic.text("address"));
}

} // namespace

int NicMgmtCall(int command, char* vmnicName, void* result)
{
    // A name that fills its field has no NUL, hence the bounded length.
    sim::Nic nic(std::string(vmnicName, ::strnlen(vmnicName, NICMGMT_NAME_LENGTH)));
    if (!nic.answers())
        return 1;

    // The command decides which record `result` must point to. A result of 1 may mean an unknown
    // command, a silent port or lists that are too small.
    switch (command) {
    case NICMGMT_GET_PROPERTIES:
        return get_properties(nic, *static_cast<NicMgmtProperties*>(result)) ? 0 : 1;
    case NICMGMT_GET_STATS:
        get_stats(nic, result);
        return 0;
    case NICMGMT_GET_DRIVER_INFO:
        get_driver_info(nic, *static_cast<NicMgmtDriverInfo*>(result));
        return 0;
    default:
        return 1;
    }
}
