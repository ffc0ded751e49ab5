// Finding the USB boot device among the host's storage devices.
#pragma once

#include "qvrSe/data_access/usb_device.h"

#include <optional>
#include <string_view>

// Whether "localcli storage core device list" printed a listing of devices. A host lists at least
// the device that it boots from, so output without one is what the command printed in its place.
bool lists_storage_devices(std::string_view storage_devices);

// From "localcli storage core device list" and the host's list of USB devices.
std::optional<qvrSeUSBPortTable_entry> find_usb_kit(std::string_view storage_devices,
                                                    std::string_view usb_devices);
