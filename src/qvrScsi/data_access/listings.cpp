#include "qvrScsi/data_access/listings.h"

#include "common/util/text.h"

namespace {

constexpr std::string_view sas_prefix = "sas.";

constexpr std::size_t uid_width = 63;
constexpr std::size_t os_name_width = 255;

// From "sas." on; empty when the line has none.
std::string_view from_identifier(std::string_view line)
{
    return text::from(line, line.find(sas_prefix));
}

// "5c:00.0"
std::optional<HbaAddress> parse_address(std::string_view numbers, int base)
{
    const auto bus = text::take_number<unsigned>(numbers, base);
    if (!bus || !text::take(numbers, ":"))
        return std::nullopt;
    const auto device = text::take_number<unsigned>(numbers, base);
    if (!device || !text::take(numbers, "."))
        return std::nullopt;
    const auto function = text::take_number<unsigned>(numbers, base);
    if (!function)
        return std::nullopt;
    return HbaAddress{*bus, *device, *function};
}

// A path is named "sas.ADAPTER-sas.TARGET-DEVICE:".
std::string_view device_of_path(std::string_view path, std::string_view hba_uid,
                                std::string_view sas_address)
{
    // The last digits of the address differ between the ports of one adapter.
    constexpr std::size_t adapter_part = 16;
    if (path.substr(0, adapter_part) != hba_uid.substr(0, adapter_part))
        return {};

    const std::string_view target = text::from(text::after(path, "-"), sas_prefix.size());
    if (text::before(target, "-") != sas_address)
        return {};
    return text::word(text::before(text::after(target, "-"), ":"));
}

} // namespace

std::optional<std::string> find_hba_uid(std::string_view adapters, const HbaAddress& address,
                                        int base)
{
    text::Lines lines(adapters);
    while (const auto line = lines.find(sas_prefix))
        if (text::contains(*line, "(") && parse_address(text::after(*line, ":"), base) == address)
            return text::cut(text::word(from_identifier(*line)), uid_width);
    return std::nullopt;
}

std::optional<std::string> find_os_name(std::string_view paths, std::string_view hba_uid,
                                        std::string_view sas_address)
{
    text::Lines lines(paths);
    while (const auto line = lines.find(sas_prefix)) {
        const std::string_view device =
            device_of_path(from_identifier(*line), hba_uid, sas_address);
        if (!device.empty())
            return text::cut("/vmfs/devices/disks/" + std::string(device), os_name_width);
        lines.find("Maximum");
    }
    return std::nullopt;
}
