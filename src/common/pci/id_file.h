// Searching a text in the pci.ids format. Such a file can have tens of thousands of lines, so one
// pass over it answers all questions together.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct PciIds {
    int vendor = 0;
    int device = 0;
    // Negative when the subsystem is to take no part.
    int subvendor = -1;
    int subdevice = -1;
};

// Views into the text that was searched.
struct IdTexts {
    std::optional<std::string_view> vendor;
    std::optional<std::string_view> device;
    // The subsystem's first line among all the vendor's devices, its first from the device on, and
    // its first under the device itself.
    std::optional<std::string_view> subsystem;
    std::optional<std::string_view> subsystem_after_device;
    std::optional<std::string_view> subsystem_of_device;

    // A board that carries several devices has one subsystem line under each, named for it.
    std::optional<std::string_view> product() const
    {
        return subsystem_of_device ? subsystem_of_device : subsystem ? subsystem : device;
    }
};

// One answer for each of `wanted`, in the same order.
std::vector<IdTexts> search_id_file(std::string_view file, std::span<const PciIds> wanted);
