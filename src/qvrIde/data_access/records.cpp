/*
 * Writes a disk as a record of three lines and reads such records back. format_disk_record and
 * parse_disk_records must change together, since they share the labels, the order of the words and
 * the number of words after the serial number. An empty word is written as a dash and turned back
 * on reading.
 */
#include "qvrIde/data_access/records.h"

#include "common/util/text.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int hostNum = 0;

// Keeps the place of a word that the listings did not have.
constexpr std::string_view no_word = "-";

// The reader counts words from the right, so an empty one would shift all those before it.
std::string to_word(std::string_view value, std::size_t width)
{
    return text::cut(value.empty() ? no_word : value, width);
}

std::string from_word(std::string_view word)
{
    return std::string(word == no_word ? "" : word);
}

// The serial number comes straight from the device, and must not end the line.
std::string to_serial_field(std::string_view serial)
{
    std::string field = text::cut(serial, 63);
    // The parameter is unsigned because iscntrl is undefined for negative values other than EOF.
    std::ranges::replace_if(
        field, [](unsigned char c) { return std::iscntrl(c); }, ' ');
    return field;
}

std::optional<int> take_labelled(std::string_view& line, std::string_view label)
{
    return text::take(line, label) ? text::take_number(line) : std::nullopt;
}

// Read from the right, so that the serial number is whatever is left.
bool parse_details(std::string_view line, SataDisk& disk)
{
    constexpr std::size_t words_after_serial = 5;
    const std::vector<std::string_view> words = text::words(line);
    if (words.size() < words_after_serial)
        return false;

    const auto last = words.end() - words_after_serial;
    // The words are views into `line`, so the pointer difference is the offset of the model. In
    // "S1 23  X1 - ok 0 70" the model X1 is at offset 7, and the serial number becomes "S1 23".
    disk.serialnum = text::trim(line.substr(0, last[0].data() - line.data()));
    disk.model = from_word(last[0]);
    disk.fwrev = from_word(last[1]);
    disk.dstate = from_word(last[2]);
    disk.ssd = text::number(last[3]) != 0;
    disk.ratedMaxTemp = text::number(last[4]);
    return true;
}

} // namespace

std::string format_disk_record(const SataDisk& disk)
{
    return text::format("Host %d  Disk %d Size %d \r\n", hostNum, disk.diskNum, disk.dSize) +
           text::format("dname %s \r\n", text::cut(disk.sd_dev_name, 255).c_str()) +
           text::format("%s  %s  %s  %s  %d  %d\r\n", to_serial_field(disk.serialnum).c_str(),
                        to_word(disk.model, 63).c_str(), to_word(disk.fwrev, 8).c_str(),
                        to_word(disk.dstate, 31).c_str(), disk.ssd, disk.ratedMaxTemp);
}

std::vector<SataDisk> parse_disk_records(std::string_view records)
{
    std::vector<SataDisk> disks;
    text::Lines lines(records);
    while (auto heading = lines.next()) {
        // A line without the label gives no number, which is unequal to 0, so whatever is not a
        // heading is skipped.
        if (take_labelled(*heading, "Host") != hostNum)
            continue;

        SataDisk disk;
        disk.diskNum = take_labelled(*heading, "Disk").value_or(0);
        disk.dSize = take_labelled(*heading, "Size").value_or(0);
        disk.sd_dev_name = text::word(text::field(lines.line(), "dname"));
        // The details are parsed before the number is checked, so the third line is consumed even
        // when the disk is then dropped.
        if (parse_details(lines.line(), disk) && disk.diskNum > 0)
            disks.push_back(std::move(disk));
    }
    return disks;
}
