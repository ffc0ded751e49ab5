#include "common/util/files.h"

#include "common/util/process.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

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

// Whatever was planted at a name of ours: a file, a link, a FIFO or an empty folder.
void clear_away(const std::string& path)
{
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
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == 0;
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
    const bool shared = path.starts_with(shared_folder);
    const Fd file = Fd::open(path, O_RDONLY | O_NONBLOCK | (shared ? O_NOFOLLOW : 0));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || S_ISFIFO(status.st_mode) ||
        S_ISSOCK(status.st_mode))
        return std::nullopt;
    if (shared && (!S_ISREG(status.st_mode) || status.st_uid != 0))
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
    const Fd file =
        Fd::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK, default_mode);
    struct stat status {};
    return file && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == 0 && write_all(file.get(), content);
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
    ::unlink(path.c_str());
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
    bool placed = ::rename(name_.c_str(), path_.c_str()) == 0;
    // An empty folder planted there would stand in the file's way for good.
    if (!placed && errno == EISDIR && ::rmdir(path_.c_str()) == 0)
        placed = ::rename(name_.c_str(), path_.c_str()) == 0;
    if (placed)
        name_.clear();
    return placed;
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
