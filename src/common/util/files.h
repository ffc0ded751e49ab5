// Whole files and marker files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

bool exists(const std::string& path);
// Anyone can create a file under /tmp; those that steer a program count only when root made them
// as plain files, not as links.
bool owned_by_root(const std::string& path);
// A node of any kind, or what a link there points at, in the platform's own device folders.
bool device_owned_by_root(const std::string& path);

// Since the epoch; 0 when the file does not exist.
std::chrono::nanoseconds modified(const std::string& path);

std::optional<std::string> read(const std::string& path);
// Reads the file and removes it.
std::optional<std::string> take(const std::string& path);
bool write(const std::string& path, std::string_view content);
bool append(const std::string& path, std::string_view content);
// The same for a log in a folder that anyone may write to: a link planted at `path` is not
// followed.
bool append_log(const std::string& path, std::string_view content);
// Creates the file, empty, unless it exists.
bool touch(const std::string& path);
// Creates the file unless it exists, and takes it out of everyone's reach but its owner's.
bool make_private(const std::string& path);
void remove(const std::string& path);

// For a file that other processes read as it stands: the content is written under another name,
// and takes the file's place only when it is whole. A reader finds the old content or the new.
bool replace(const std::string& path, std::string_view content, mode_t mode = 0666);
// The name under which this process writes `path` before it takes the file's place.
std::string draft_of(const std::string& path);
// Puts the draft in place of the file; a failed draft is removed, and the file kept as it was.
bool put_in_place(const std::string& draft, const std::string& path, bool whole = true);

// The names in a directory, without "." and "..", in alphabetical order.
std::vector<std::string> list(const std::string& directory);

} // namespace files
