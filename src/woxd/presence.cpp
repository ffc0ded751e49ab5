#include "woxd/presence.h"

#include "common/util/files.h"
#include "common/util/text.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace presence {
namespace {

// Gone with the host's other run-time state at a reboot.
constexpr const char* directory = "/var/run/woxd";

std::string path_of(const std::string& name)
{
    ::mkdir(directory, S_IRWXU);
    return std::string(directory) + '/' + name;
}

std::string handed_over(const std::string& kind, pid_t process)
{
    return text::format("%s.%d", kind.c_str(), static_cast<int>(process));
}

// Whether some process holds the lock on `file`. Only an exclusive holder keeps a shared look out.
bool locked(const Fd& file)
{
    if (::flock(file.get(), LOCK_SH | LOCK_NB) == 0) {
        ::flock(file.get(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

Fd open_lock(const std::string& name)
{
    return Fd::open(path_of(name), O_RDONLY | O_CREAT, S_IRUSR | S_IWUSR);
}

// Waits for the lock; the descriptor is closed when it cannot be had.
void take(Fd& file)
{
    while (file && ::flock(file.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            file.reset();
}

} // namespace

Fd hold(const std::string& name)
{
    Fd file = open_lock(name);
    take(file);
    return file;
}

bool claim(const std::string& name, Fd& lock)
{
    Fd file = open_lock(name);
    if (file && locked(file))
        return false;
    take(file); // nobody else claims it now, so the wait is only for those that look
    lock = std::move(file);
    return true;
}

void let_go(Fd& lock)
{
    if (lock)
        ::flock(lock.get(), LOCK_UN);
    lock.reset();
}

bool held(const std::string& name)
{
    const Fd file = Fd::open(path_of(name), O_RDONLY);
    return file && locked(file);
}

Handover::Handover(std::string kind) : kind_(std::move(kind))
{
    draft_ = path_of(handed_over(kind_ + ".new", ::getpid()));
    fd_ = Fd::open(draft_, O_RDONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd_ && ::flock(fd_.get(), LOCK_EX) != 0)
        fd_.reset();
}

Handover::~Handover()
{
    files::remove(draft_);
}

void Handover::publish(pid_t child)
{
    // Under its final name the file is locked from the first moment on.
    if (fd_)
        ::rename(draft_.c_str(), path_of(handed_over(kind_, child)).c_str());
    fd_.reset();
}

std::vector<pid_t> holders(const std::string& kind)
{
    const std::string prefix = kind + '.';
    std::vector<pid_t> found;
    for (const std::string& name : files::list(directory)) {
        pid_t process = 0;
        const std::string_view id = std::string_view(name).substr(prefix.size());
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), process);
        if (!name.starts_with(prefix) || error != std::errc() || end != id.data() + id.size())
            continue; // a draft, or something else
        const std::string path = path_of(name);
        if (const Fd file = Fd::open(path, O_RDONLY); file && locked(file))
            found.push_back(process);
        else
            files::remove(path);
    }
    return found;
}

void withdraw(const std::string& kind, pid_t process)
{
    files::remove(path_of(handed_over(kind, process)));
}

} // namespace presence
