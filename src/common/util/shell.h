// Running the host's commands.
#pragma once

#include <string>
#include <string_view>

// Runs a command line through the shell and returns its wait status.
int yvk_systemCmd(const std::string& command);

// A word taken from data, quoted so that the shell sees one word and nothing else in it.
std::string shell_quote(std::string_view word);
