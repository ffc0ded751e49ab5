#include "qvrSe/data_access/usb_discovery.h"

#include "common/util/text.h"

namespace {

using Kit = qvrSeUSBPortTable_entry;

constexpr std::size_t lines_after_display_name = 27;
constexpr std::size_t text_width = 255;
constexpr std::size_t product_width = 127;

struct Lun {
    int size = 0;
    std::string path;
    std::string vendor;
    std::string_view model;

    bool belongs_to_kit() const
    {
        return text::contains(vendor, "ZV") &&
               text::contains_any(model, {"Vorlane", "Dual microSD"});
    }
};

std::string word_after(std::string_view line, std::string_view label)
{
    return text::cut(text::word(text::after(line, label)), text_width);
}

// From the line behind the display name.
Lun read_lun(text::Lines& lines)
{
    Lun lun;
    lines.skip();
    lun.size = text::number(text::after(lines.line(), "Size:"));
    lines.skip(2);
    lun.path = word_after(lines.line(), "Devfs Path:");
    lun.vendor = word_after(lines.line(), "Vendor:");
    lun.model = text::after(lines.line(), "Model");
    return lun;
}

// The kit is the boot device, or comes after a USB boot device of another kind.
std::optional<Lun> find_data_lun(text::Lines& lines)
{
    bool past_boot_device = false;
    while (const auto display_name = lines.find("Display")) {
        if (!text::contains(*display_name, "USB")) {
            lines.skip(lines_after_display_name);
            continue;
        }
        const Lun lun = read_lun(lines);
        const std::string boots = word_after(lines.find("Boot").value_or(""), "Boot Device:");
        past_boot_device |= text::contains(boots, "true");
        if (past_boot_device && lun.belongs_to_kit())
            return lun;
    }
    return std::nullopt;
}

std::string find_log_lun(text::Lines& lines)
{
    while (const auto display_name = lines.find("Display"))
        if (text::contains(*display_name, "USB"))
            if (const Lun lun = read_lun(lines); lun.belongs_to_kit())
                return lun.path;
    return {};
}

void read_usb_identity(std::string_view usb_devices, Kit& kit)
{
    text::Lines lines(usb_devices);
    while (const auto ids = lines.find("Vendor")) {
        if (!text::contains(word_after(*ids, "Vendor="), "03f0") ||
            !text::contains(word_after(*ids, "ProdID="), "0f51"))
            continue;
        const std::string manufacturer = word_after(lines.line(), "Manufacturer=");
        const std::string product = text::cut(text::after(lines.line(), "Product="), product_width);
        kit.Model = text::cut(manufacturer + " " + product, text_width);
        kit.SerialNumber = word_after(lines.line(), "SerialNumber=");
        return;
    }
}

} // namespace

bool lists_storage_devices(std::string_view storage_devices)
{
    return text::Lines(storage_devices).find("Display").has_value();
}

std::optional<Kit> find_usb_kit(std::string_view storage_devices, std::string_view usb_devices)
{
    text::Lines lines(storage_devices);
    const std::optional<Lun> data = find_data_lun(lines);
    if (!data)
        return std::nullopt;

    Kit kit;
    kit.Name = data->path;
    kit.Capacity = data->size;
    kit.Manufacturer = data->vendor;
    kit.vorlane_LogFileDev = find_log_lun(lines);
    read_usb_identity(usb_devices, kit);
    return kit;
}
