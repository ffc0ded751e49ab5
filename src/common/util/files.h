// Whole files, marker files, locks and the files that take another's place in one step.
#pragma once

#include "common/util/fd.h"

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

bool exists(const std::string& path);
// Anyone can create a file under /tmp; those that steer a program count only when root made them
// as plain files, not as links. Under /tmp a file counts only with one name and written by root
// alone: a hard link to a file of root's is as easy to plant as a symbolic one.
bool owned_by_root(const std::string& path);
// A node of any kind, or what a link there points at, in the platform's own device folders.
bool device_owned_by_root(const std::string& path);

// Since the epoch; 0 when the file does not exist.
std::chrono::nanoseconds modified(const std::string& path);

// Nothing for a FIFO or a socket; under /tmp, nothing but for a file that owned_by_root() counts,
// and no link is followed there.
std::optional<std::string> read(const std::string& path);
// Reads the file and removes it.
std::optional<std::string> take(const std::string& path);
bool write(const std::string& path, std::string_view content);
bool append(const std::string& path, std::string_view content);

// /tmp is writable by every local user, who can plant a link, a hard link, a FIFO, a socket, a
// folder or a file of their own at any name that a program of root's uses there. Such programs
// write there only through these, which set whatever does not count aside before they make the
// name anew: it is renamed, as it stands, to "moved-aside.NAME." and a part that nobody can guess,
// in /tmp, where its planter can remove it. Nothing is followed, entered or written through.

// For a log: what stands at `path` receives nothing unless it counts.
bool append_log(const std::string& path, std::string_view content);
// Creates a marker or a lock, empty, with O_EXCL, so that the name is not followed elsewhere. One
// that is already there counts only as owned_by_root() says.
bool touch(const std::string& path);
// Waits, looking once a second, while the lock is held: that is, while it counts as
// owned_by_root() says. One held for longer than `limit` was left by a holder that died, and is
// removed. Returns false when the process is told to stop first.
bool wait_unlocked(const std::string& lock, std::chrono::seconds limit);
// Under /tmp a folder is set aside, not entered.
void remove(const std::string& path);
// Removes each name in `folder` that matches one of the shell patterns. The folder is read, so
// that no number of names is too many, as it is for a pattern that the shell expands.
void remove_matching(const std::string& folder, std::initializer_list<std::string_view> patterns);

// A file written aside and put in place of another in one step, so that a reader finds the old
// content or the new, whole. The draft is made beside the file with O_EXCL under a name that
// nobody can guess, so nothing planted can stand in its way or be written through it; it is
// removed unless put in place.
class Draft {
public:
    // The file takes `mode`, less the process's umask, as a file made by open() would.
    explicit Draft(std::string path, mode_t mode = 0666);
    // A file of this process's own, named `prefix`, six characters of its own and `suffix`, that
    // is never put in place.
    static Draft scratch(std::string_view prefix, std::string_view suffix);
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;
    ~Draft();

    // False when no draft could be made.
    explicit operator bool() const { return static_cast<bool>(file_); }
    // For a command's output, say; it is at the end of what has been written.
    int fd() const { return file_.get(); }
    const std::string& name() const { return name_; }

    bool write(std::string_view content);
    // Everything written so far.
    std::optional<std::string> content() const;
    // Starts it again, empty.
    bool clear();
    // Renames the draft to the file's name; what was planted there is replaced, or set aside as
    // above, not followed.
    bool put_in_place();

private:
    Draft(std::string path, std::string name_template, std::size_t suffix_length, mode_t mode);

    std::string path_;
    std::string name_;
    Fd file_;
};

// Removes the drafts in the folder, as a process that was killed leaves them.
void remove_drafts(const std::string& folder);

// Writes the content through a Draft.
bool replace(const std::string& path, std::string_view content, mode_t mode = 0666);

// The names in a directory, without "." and "..", in alphabetical order.
std::vector<std::string> list(const std::string& directory);

} // namespace files
