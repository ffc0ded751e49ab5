#include "bb/system_command.h"

#include "common/util/files.h"
#include "common/util/shell.h"
#include "common/util/text.h"

std::optional<std::string> SystemCommand(const std::string& command)
{
    const files::Draft output = files::Draft::scratch("/tmp/bb", ".tmp");
    if (!output || yvk_systemCmd(command + " 2>/dev/null", output.fd()) != 0)
        return std::nullopt;
    return output.content();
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
