// The messages of the USB boot device's event log, and what they say about it.
#pragma once

#include "common/util/bytes.h"
#include "qvrSe/data_access/usb_device.h"

// "2019:06:20:14:22:33:7:Redundancy lost, ...", the last number being the session.
struct UsbEvent {
    static constexpr std::size_t stamp_length = 19;

    std::string stamp; // these order the events as texts
    int session = 0;   // the kit begins a new one each time it starts
    std::string text;
};

// The notifications that events call for.
struct usb_trap_st {
    std::array<bool, 2> read_error{};
    std::array<bool, 2> write_error{};
    bool redundancyLost = false;
    bool redundancyRestored = false;
    bool cardSyncFailed = false;

    bool operator==(const usb_trap_st&) const = default;
};

// The events of the newest session in a copy of the log, oldest first. Text without a stamp counts
// as written with the event before it.
std::vector<UsbEvent> parse_usb_log(ByteView copy);

// What the summary at the start of a session tells.
UsbKitState get_startup_info(std::span<const UsbEvent> events);

// Whether the kit has finished writing that summary: all of it, its last line, or an event after
// it.
bool summary_written(std::span<const UsbEvent> events);

usb_trap_st process_events(std::span<const UsbEvent> events, UsbKitState& kit);
