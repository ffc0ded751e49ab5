#include "common/util/files.h"

#include "common/util/fd.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

namespace files {
namespace {

bool write_with(int flags, const std::string& path, std::string_view content, mode_t mode = 0666)
{
    const Fd file = Fd::open(path, O_WRONLY | O_CREAT | flags, mode);
    if (!file)
        return false;
    while (!content.empty()) {
        const ssize_t count = ::write(file.get(), content.data(), content.size());
        if (count <= 0)
            return false;
        content.remove_prefix(count);
    }
    return true;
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
    const Fd file = Fd::open(path, O_RDONLY);
    if (!file)
        return std::nullopt;

    std::string content;
    std::array<char, 16384> block;
    while (const ssize_t count = ::read(file.get(), block.data(), block.size())) {
        if (count < 0)
            return std::nullopt;
        content.append(block.data(), count);
    }
    return content;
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
    return write_with(O_APPEND | O_NOFOLLOW, path, content);
}

bool touch(const std::string& path)
{
    return append(path, "");
}

bool make_private(const std::string& path)
{
    constexpr mode_t owner_only = 0600;
    const Fd file = Fd::open(path, O_WRONLY | O_CREAT, owner_only);
    return file && ::fchmod(file.get(), owner_only) == 0;
}

void remove(const std::string& path)
{
    ::unlink(path.c_str());
}

bool replace(const std::string& path, std::string_view content, mode_t mode)
{
    const std::string draft = draft_of(path);
    files::remove(draft);
    return put_in_place(draft, path, write_with(O_EXCL, draft, content, mode));
}

std::string draft_of(const std::string& path)
{
    return path + ".new" + std::to_string(::getpid());
}

bool put_in_place(const std::string& draft, const std::string& path, bool whole)
{
    if (whole && ::rename(draft.c_str(), path.c_str()) == 0)
        return true;
    files::remove(draft);
    return false;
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
