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

    // Each event is handled once: a copy that is read again calls for nothing. A start-up summary
    // that looks half written is taken only at the second read of the copy, so the third calls for
    // nothing in any case, and the second whenever the first took something.
    UsbLog log(stamp);
    const bool first_read_took = log.get_latest_events(bytes::of_text(first), kit) != usb_trap_st{};
    const bool second_read_took =
        log.get_latest_events(bytes::of_text(first), kit) != usb_trap_st{};
    fuzz::expect(!(first_read_took && second_read_took));
    fuzz::expect(log.get_latest_events(bytes::of_text(first), kit) == usb_trap_st{});
    log.get_latest_events(bytes::of_text(second), kit);
    log.lastTimeStamp();

    find_usb_kit(storage, usb);
    return 0;
}
