// Follows the USB boot device's event log from copy to copy, so that each event is handled once.
#pragma once

#include "qvrSe/data_access/usb_events.h"

#include <optional>
#include <utility>

class UsbLog {
public:
    // `stamp` is that of the newest event which an earlier run of the daemon handled, if any.
    explicit UsbLog(std::string_view stamp = "");

    // Brings the kit's state up to date, and returns what the new events call for.
    usb_trap_st get_latest_events(ByteView copy, UsbKitState& kit);

    // Of the newest event handled, with the colon that follows it; empty before the first.
    std::string lastTimeStamp() const;

private:
    std::size_t handled_in_earlier_run(std::span<const UsbEvent> events) const;
    std::size_t handled_in_this_run(std::span<const UsbEvent> events) const;

    std::optional<int> lastSession_;
    std::string stamp_;
    std::size_t events_with_stamp_ = 0;
    std::size_t copy_size_ = 0;
    std::optional<std::pair<int, std::size_t>> unfinished_summary_; // session, events
};
