#include "qvrSe/data_access/usb_log.h"

UsbLog::UsbLog(std::string_view stamp) : stamp_(stamp.substr(0, UsbEvent::stamp_length)) {}

usb_trap_st UsbLog::get_latest_events(ByteView copy, UsbKitState& kit)
{
    // The device keeps its size. A copy that was cut off would pass old events off as the newest.
    if (copy.size() < copy_size_)
        return {};
    copy_size_ = copy.size();

    const std::vector<UsbEvent> parsed = parse_usb_log(copy);
    const std::span<const UsbEvent> events = parsed;
    if (events.empty()) {
        if (!lastSession_)
            kit = get_startup_info(events);
        return {};
    }

    const UsbEvent& newest = events.back();
    const bool first_pass = lastSession_ != newest.session;
    // A summary caught while the kit writes it would pass the missing lines off as a failed kit.
    // It is read once whole, or once a later copy shows it has not grown.
    const std::pair unfinished{newest.session, events.size()};
    if (first_pass && !summary_written(events) && unfinished_summary_ != unfinished) {
        unfinished_summary_ = unfinished;
        return {};
    }
    unfinished_summary_.reset();
    const std::size_t handled =
        first_pass ? handled_in_earlier_run(events) : handled_in_this_run(events);
    if (first_pass) {
        kit = get_startup_info(events);
        process_events(events.first(handled), kit);
    }

    lastSession_ = newest.session;
    stamp_ = newest.stamp;
    events_with_stamp_ = std::ranges::count(events, stamp_, &UsbEvent::stamp);
    return process_events(events.subspan(handled), kit);
}

std::string UsbLog::lastTimeStamp() const
{
    return stamp_.empty() ? "" : stamp_ + ':';
}

std::size_t UsbLog::handled_in_earlier_run(std::span<const UsbEvent> events) const
{
    const auto newer = [this](const UsbEvent& event) { return event.stamp > stamp_; };
    return std::ranges::find_if(events, newer) - events.begin();
}

// By position, since the kit's clock may be set back; and by count, since a copy may be made
// between two events of the same second.
std::size_t UsbLog::handled_in_this_run(std::span<const UsbEvent> events) const
{
    std::size_t handled = 0;
    for (std::size_t i = 0, met = 0; i < events.size() && met < events_with_stamp_; ++i) {
        if (events[i].stamp == stamp_) {
            ++met;
            handled = i + 1;
        }
    }
    return handled;
}
