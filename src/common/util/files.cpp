#include "common/util/files.h"

#include "common/util/process.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace files {
namespace {

constexpr mode_t default_mode = 0666;
// Writable by every local user.
constexpr std::string_view shared_folder = "/tmp/";
// What mkstemp makes unique in a name.
constexpr std::string_view unique_part = "XXXXXX";

bool write_all(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t count = ::write(fd, content.data(), content.size());
        if (count <= 0)
            return false;
        content.remove_prefix(count);
    }
    return true;
}

std::optional<std::string> read_all(int fd)
{
    std::string content;
    std::array<char, 16384> block;
    while (const ssize_t count = ::read(fd, block.data(), block.size())) {
        if (count < 0)
            return std::nullopt;
        content.append(block.data(), count);
    }
    return content;
}

bool shared(const std::string& path)
{
    return path.starts_with(shared_folder);
}

// A name of ours in /tmp counts only as a file that root made there and nobody else can write or
// reach by another name: a hard link is as easy to plant as a symbolic one, and points at a file
// of root's just as well.
bool ours(const struct stat& status, const std::string& path)
{
    constexpr mode_t written_by_others = S_IWGRP | S_IWOTH;
    if (!S_ISREG(status.st_mode) || status.st_uid != 0)
        return false;
    return !shared(path) || (status.st_nlink == 1 && (status.st_mode & written_by_others) == 0);
}

// Set aside under a name that begins with none of the clean-up's patterns, so that it is never
// moved again, and ends in one that nobody can guess.
constexpr std::string_view aside_prefix = "moved-aside.";
constexpr std::size_t aside_unique_length = 12;
// Of the name that it had; enough to tell, and short enough for any name to fit.
constexpr std::size_t aside_kept_length = 64;
constexpr int aside_attempts = 3;

std::string aside_name(const std::string& path)
{
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string name = std::string(shared_folder) + std::string(aside_prefix) +
                       path.substr(path.rfind('/') + 1, aside_kept_length) + ".";
    for (std::size_t count = 0; count < aside_unique_length; ++count)
        name += alphabet[pick(random)];
    return name;
}

// Whatever another user put at a name of ours in /tmp goes to a name of its own there, whole: a
// rename follows no link and enters no folder, and it leaves the planter able to remove it.
bool move_aside(const std::string& path)
{
    for (int attempt = 0; attempt < aside_attempts; ++attempt) {
        const std::string aside = aside_name(path);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // A file system that cannot promise not to replace: the name is still nobody's guess.
        if ((errno == EINVAL || errno == ENOSYS) && ::rename(path.c_str(), aside.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            return errno == ENOENT; // gone meanwhile
    }
    return false;
}

// Outside /tmp only root can make a name: what stands in the way is taken away.
void clear_away(const std::string& path)
{
    if (shared(path)) {
        move_aside(path);
        return;
    }
    if (::unlink(path.c_str()) != 0)
        ::rmdir(path.c_str());
}

bool write_with(int flags, const std::string& path, std::string_view content)
{
    const Fd file = Fd::open(path, O_WRONLY | O_CREAT | flags, default_mode);
    return file && write_all(file.get(), content);
}

} // namespace

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool owned_by_root(const std::string& path)
{
    // A link is anyone's to plant, whoever owns what it points at.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && ours(status, path);
}

bool device_owned_by_root(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && status.st_uid == 0;
}

std::chrono::nanoseconds modified(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::chrono::seconds(status.st_mtim.tv_sec) +
           std::chrono::nanoseconds(status.st_mtim.tv_nsec);
}

std::optional<std::string> read(const std::string& path)
{
    // A FIFO that anyone planted at a name in /tmp would hold the reader in open() or read() for
    // as long as its planter likes; it is no file to read. What is read in /tmp counts only as a
    // file that root made there: a link or a file of another user's would pass off what it likes
    // as a listing.
    const bool in_tmp = shared(path);
    const Fd file = Fd::open(path, O_RDONLY | O_NONBLOCK | (in_tmp ? O_NOFOLLOW : 0));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || S_ISFIFO(status.st_mode) ||
        S_ISSOCK(status.st_mode))
        return std::nullopt;
    if (in_tmp && !ours(status, path))
        return std::nullopt;
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags == -1 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return std::nullopt;
    return read_all(file.get());
}

std::optional<std::string> take(const std::string& path)
{
    auto content = read(path);
    remove(path);
    return content;
}

bool write(const std::string& path, std::string_view content)
{
    return write_with(O_TRUNC, path, content);
}

bool append(const std::string& path, std::string_view content)
{
    return write_with(O_APPEND, path, content);
}

bool append_log(const std::string& path, std::string_view content)
{
    // Opened as it stands, which neither follows a link nor waits for a FIFO's reader, and looked
    // at before anything is written.
    Fd file = Fd::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !ours(status, path)) {
        const bool absent = !file && errno == ENOENT;
        file.reset();
        if (!absent)
            clear_away(path);
        file = Fd::open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, default_mode);
    }
    return file && write_all(file.get(), content);
}

bool touch(const std::string& path)
{
    // A second try, after what was planted has been removed; one planted again meanwhile wins.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Fd::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, default_mode))
            return true;
        if (errno != EEXIST)
            return false;
        if (owned_by_root(path))
            return true;
        clear_away(path);
    }
    return false;
}

bool wait_unlocked(const std::string& lock, std::chrono::seconds limit)
{
    using namespace std::chrono_literals;
    for (std::chrono::seconds waited{}; owned_by_root(lock); waited += 1s) {
        if (waited >= limit) {
            remove(lock);
            break;
        }
        if (!sleep_while_running(1s))
            return false;
    }
    return true;
}

void remove(const std::string& path)
{
    // A folder in /tmp is set aside as it stands: what is in it is its planter's.
    if (::unlink(path.c_str()) != 0 && (errno == EISDIR || errno == EPERM) && shared(path))
        move_aside(path);
}

void remove_matching(const std::string& folder, std::initializer_list<std::string_view> patterns)
{
    for (const std::string& name : list(folder))
        if (std::ranges::any_of(patterns, [&](std::string_view pattern) {
                return ::fnmatch(std::string(pattern).c_str(), name.c_str(), FNM_PERIOD) == 0;
            }))
            remove(folder + "/" + name);
}

namespace {

// The length of the name's extension, with its dot; 0 when it has none.
std::size_t extension_length(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t name = path.rfind('/') + 1; // 0 when there is no folder
    return dot != std::string::npos && dot > name ? path.size() - dot : 0;
}

} // namespace

// The unique part stands before the extension, so that a draft that a process left when it was
// killed matches what the clean-up at start removes, as "/tmp/yvk*.txt" does.
Draft::Draft(std::string path, mode_t mode)
    : Draft(path,
            path.substr(0, path.size() - extension_length(path)) + ".new" +
                std::string(unique_part) + path.substr(path.size() - extension_length(path)),
            extension_length(path), mode)
{
}

Draft Draft::scratch(std::string_view prefix, std::string_view suffix)
{
    constexpr mode_t owner_only = 0600;
    return Draft({}, std::string(prefix) + std::string(unique_part) + std::string(suffix),
                 suffix.size(), owner_only);
}

Draft::Draft(std::string path, std::string name_template, std::size_t suffix_length, mode_t mode)
    : path_(std::move(path)), name_(std::move(name_template))
{
    file_.reset(::mkostemps(name_.data(), static_cast<int>(suffix_length), O_CLOEXEC));
    if (!file_) {
        name_.clear();
        return;
    }
    // Asked for and set back at once: the processes are single-threaded.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    ::fchmod(file_.get(), mode & ~umask);
}

Draft::~Draft()
{
    if (!name_.empty())
        remove(name_);
}

bool Draft::write(std::string_view content)
{
    return file_ && write_all(file_.get(), content);
}

std::optional<std::string> Draft::content() const
{
    if (!file_ || ::lseek(file_.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    return read_all(file_.get());
}

bool Draft::clear()
{
    return file_ && ::ftruncate(file_.get(), 0) == 0 && ::lseek(file_.get(), 0, SEEK_SET) == 0;
}

bool Draft::put_in_place()
{
    if (!file_ || path_.empty())
        return false;
    // Whatever else stands at the name is replaced, but a folder would stand in the file's way for
    // good.
    bool placed = ::rename(name_.c_str(), path_.c_str()) == 0;
    if (!placed && (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        clear_away(path_);
        placed = ::rename(name_.c_str(), path_.c_str()) == 0;
    }
    if (placed)
        name_.clear();
    return placed;
}

void remove_drafts(const std::string& folder)
{
    remove_matching(folder, {"*.new??????", "*.new??????.*"});
}

bool replace(const std::string& path, std::string_view content, mode_t mode)
{
    Draft draft(path, mode);
    return draft.write(content) && draft.put_in_place();
}

std::vector<std::string> list(const std::string& directory)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(directory.c_str()), ::closedir);
    while (const dirent* entry = stream ? ::readdir(stream.get()) : nullptr)
        if (const std::string_view name = entry->d_name; name != "." && name != "..")
            names.emplace_back(name);
    std::ranges::sort(names);
    return names;
}

} // namespace files
