#include "bb/system_command.h"

#include "common/util/fd.h"
#include "common/util/files.h"
#include "common/util/shell.h"
#include "common/util/text.h"

#include <cstdlib>

std::optional<std::string> SystemCommand(const std::string& command)
{
    constexpr std::string_view suffix = ".tmp";
    std::string file = "/tmp/bbXXXXXX" + std::string(suffix);
    if (!Fd(::mkostemps(file.data(), suffix.size(), O_CLOEXEC)))
        return std::nullopt;

    const bool succeeded = yvk_systemCmd(command + " 2>/dev/null >" + file) == 0;
    auto output = succeeded ? files::read(file) : std::nullopt;
    files::remove(file);
    return output;
}

std::string fileTimeStamp(std::string_view filename)
{
    constexpr std::size_t max_length = 127;
    filename = text::trim(filename);
    if (filename.empty())
        return {};
    const std::string output = SystemCommand("stat -c %y -- " + shell_quote(filename)).value_or("");
    return std::string(text::trim(text::Lines(output).line().substr(0, max_length)));
}
