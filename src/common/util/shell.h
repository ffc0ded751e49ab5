// Running the host's commands.
#pragma once

#include "common/util/files.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

// No command holds its caller up for longer: a listing that hangs, as one does when the storage
// stops answering, leaves the others their turn. The slowest command of a sound host, the usage
// sample's esxtop, may take 30 s.
inline constexpr std::chrono::seconds command_limit = 40s;
// For a command that is not to be cut short, as the host's own shutdown, which may take minutes.
inline constexpr std::chrono::seconds no_command_limit = std::chrono::hours(24 * 365 * 100);

// Runs a command line through the shell and returns its wait status, or -1 when none can be had.
// Unlike system(), the caller's SIGTERM and SIGINT handling goes on while the command runs: a
// stop request that the caller catches ends the command and the wait at once, and then returns -1.
// A command that has not ended within `limit` is ended with its process group, and gives -1.
// With `output`, a descriptor of the caller's, the command's standard output goes there through
// a pipe: the command line then names no file in which another user could have planted something,
// and a write that fails there, as on a full file system, gives -1.
int yvk_systemCmd(const std::string& command, int output = -1,
                  std::chrono::seconds limit = command_limit);

// How many commands this process has ended at their limit.
std::size_t commands_cut_short();

// Runs a command line, its standard error discarded, with its output added to the draft.
int list_into(files::Draft& listing, const std::string& command);

// For the producers of listings: while one exists, a stop request also keeps every later command
// from starting, so that a producer with many commands ends with the one that runs. A command not
// started gives -1.
class StopEndsCommands {
public:
    StopEndsCommands();
    StopEndsCommands(const StopEndsCommands&) = delete;
    StopEndsCommands& operator=(const StopEndsCommands&) = delete;
    ~StopEndsCommands();

    // Whether commands have been refused or cut short so: what they were to list is unfinished.
    static bool stopped();
};

// Runs a command line with its output going to `file`, which changes in one step and only when the
// command succeeded and its output was written whole: a reader sees the last whole listing, never
// a part of one. With a `heading`, the listing's first line must hold it: a complaint that the
// command printed in its place, and ended with success, is no listing either. Returns the
// command's wait status, as yvk_systemCmd, or -1 when the listing was not put in place.
int list_whole(const std::string& command, const std::string& file, std::string_view heading = {});
// The same, but the file also takes what a command that failed printed, as a redirection would.
int write_listing(const std::string& command, const std::string& file);

// A word taken from data, quoted so that the shell sees one word and nothing else in it.
std::string shell_quote(std::string_view word);
