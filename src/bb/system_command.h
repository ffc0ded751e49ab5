// What the host's commands print.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The standard output of a shell command line, by way of a temporary file. Nothing when it could
// not be run or failed: what a failed command printed is no reading.
std::optional<std::string> SystemCommand(const std::string& command);

// The time of a file's last change as stat prints it; empty when there is no such file.
std::string fileTimeStamp(std::string_view filename);
