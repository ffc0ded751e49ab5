#include "common/pci/id_file.h"

#include "common/util/text.h"

#include <cstdint>

// The format:
//
//     vvvv  Vendor
//     <tab>dddd  Device
//     <tab><tab>ssss ssss  Subsystem

namespace {

constexpr std::size_t id_length = 4;
constexpr std::string_view name_gap = "  ";

struct Question {
    const PciIds& ids;
    IdTexts& answer;
};

std::optional<int> take_id(std::string_view& line)
{
    std::string_view digits = line.substr(0, id_length);
    line.remove_prefix(digits.size());
    return text::take_number<std::uint16_t>(digits, 16);
}

void keep_first(std::optional<std::string_view>& kept, std::string_view name)
{
    if (!kept)
        kept = name;
}

// Returns the questions that the lines under this one can answer.
std::vector<Question> read_vendor_line(std::string_view line, std::span<const PciIds> wanted,
                                       std::span<IdTexts> answers)
{
    std::vector<Question> open;
    const auto vendor = take_id(line);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].vendor != vendor || answers[i].vendor)
            continue;
        answers[i].vendor = text::from(line, name_gap.size());
        open.push_back({wanted[i], answers[i]});
    }
    return open;
}

// Under a vendor line, before its first device line.
constexpr int no_device = -1;

// `device` is that of the device line above, or no_device.
void read_product_line(std::string_view line, const std::vector<Question>& open, int& device)
{
    line = text::trim_left(line);
    const auto first_id = take_id(line);
    if (line.starts_with(name_gap)) {
        device = first_id.value_or(no_device);
        for (const auto& [ids, answer] : open)
            if (ids.device == first_id)
                keep_first(answer.device, line.substr(name_gap.size()));
        return;
    }

    line = text::from(line, 1);
    const auto second_id = take_id(line);
    if (!line.starts_with(name_gap))
        return;
    for (const auto& [ids, answer] : open) {
        if (ids.subvendor != first_id || ids.subdevice != second_id)
            continue;
        keep_first(answer.subsystem, line.substr(name_gap.size()));
        if (answer.device)
            keep_first(answer.subsystem_after_device, line.substr(name_gap.size()));
        if (ids.device == device)
            keep_first(answer.subsystem_of_device, line.substr(name_gap.size()));
    }
}

} // namespace

std::vector<IdTexts> search_id_file(std::string_view file, std::span<const PciIds> wanted)
{
    std::vector<IdTexts> answers(wanted.size());
    std::vector<Question> open;
    int device = no_device;
    text::Lines lines(file);
    while (const auto line = lines.next()) {
        if (line->starts_with('#'))
            continue;
        if (!line->starts_with(' ') && !line->starts_with('\t')) {
            open = read_vendor_line(*line, wanted, answers);
            device = no_device;
        } else if (!open.empty()) {
            read_product_line(*line, open, device);
        }
    }
    return answers;
}
