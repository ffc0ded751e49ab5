// The USB boot device's event log, followed from copy to copy.
#include "qvrSe/data_access/usb_log.h"

#include "fuzz/input.h"
#include "qvrSe/data_access/usb_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two copies of the log, the stamp that an earlier run left, and the two device listings.
    const auto [first, second, stamp, storage, usb] = fuzz::texts<5>(data, size);

    const auto events = parse_usb_log(bytes::of_text(first));
    UsbKitState kit = get_startup_info(events);
    process_events(events, kit);

    // Each event is handled once: a copy that is read again calls for nothing.
    UsbLog log(stamp);
    log.get_latest_events(bytes::of_text(first), kit);
    fuzz::expect(log.get_latest_events(bytes::of_text(first), kit) == usb_trap_st{});
    log.get_latest_events(bytes::of_text(second), kit);
    log.lastTimeStamp();

    find_usb_kit(storage, usb);
    return 0;
}
