/*
 * Reads a listing of user worlds into records. The first line decides whether the text is a
 * process listing at all, and where in each line the command starts. The ids and the name are then
 * taken as words from the left, but the command by its column.
 */
#include "qvrHost/data_access/processes.h"

#include "common/util/text.h"

namespace {

constexpr std::size_t name_width = 64;
constexpr std::size_t command_width = 127;

std::size_t get_command_name_column_num(std::string_view heading)
{
    const std::size_t column = heading.find("Command");
    return column == heading.npos ? 0 : column;
}

ProcessInfo get_process_info(std::string_view line, std::size_t column)
{
    ProcessInfo process;
    std::string_view words = line;
    // Each call takes its number off the front of `words`, so the order of these three statements
    // is the order of the listing's columns.
    process.pid = text::take_number(words).value_or(0);
    process.cartelid = text::take_number(words).value_or(0);
    process.pname = text::cut(text::word(words), name_width);

    // A second blank is padding, which ends the command line.
    const std::string_view command = text::before(text::from(line, column), "  ");
    // A command "/bin/sh -c x" is split into the path "/bin/sh" and the parameters "-c x".
    process.ppath = text::cut(text::before(command, " "), command_width);
    process.pprm = text::cut(text::after(command, " "), command_width);
    return process;
}

} // namespace

std::optional<std::vector<ProcessInfo>> parse_processes(std::string_view listing)
{
    text::Lines lines(listing);
    const std::optional<std::string_view> heading = lines.next();
    if (heading && !text::contains(*heading, "WID"))
        return std::nullopt;

    const std::size_t column = get_command_name_column_num(heading.value_or(""));
    std::vector<ProcessInfo> processes;
    while (const auto line = lines.next())
        if (ProcessInfo process = get_process_info(*line, column); process.cartelid != 0)
            processes.push_back(std::move(process));
    return processes;
}
