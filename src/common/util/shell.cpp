#include "common/util/shell.h"

#include <cstdlib>

int yvk_systemCmd(const std::string& command)
{
    return std::system(command.c_str());
}

std::string shell_quote(std::string_view word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else if (c != '\0') // it would end the command line inside the quotes
            quoted += c;
    }
    return quoted + "'";
}
