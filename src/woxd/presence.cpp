#include "woxd/presence.h"

#include "common/util/files.h"
#include "common/util/text.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <thread>

namespace presence {
namespace {

using namespace std::chrono_literals;

// Gone with the host's other run-time state at a reboot.
constexpr const char* directory = "/var/run/woxd";
// How often a wait for a lock looks again.
constexpr std::chrono::milliseconds look_interval = 50ms;

// False when the folder cannot be had, as when a file stands at its name or the file system is
// full: then no lock in it can be made or looked at.
bool make_directory()
{
    ::mkdir(directory, S_IRWXU);
    struct stat status {};
    return ::stat(directory, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string path_of(const std::string& name)
{
    return std::string(directory) + '/' + name;
}

std::string handed_over(const std::string& kind, pid_t process)
{
    return text::format("%s.%d", kind.c_str(), static_cast<int>(process));
}

// Whether some process holds the lock on `file`; nothing when that cannot be told. Only an
// exclusive holder keeps a shared look out.
std::optional<bool> locked(const Fd& file)
{
    while (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno == EWOULDBLOCK ? std::optional(true) : std::nullopt;
    ::flock(file.get(), LOCK_UN);
    return false;
}

Fd open_lock(const std::string& name)
{
    return make_directory() ? Fd::open(path_of(name), O_RDONLY | O_CREAT, S_IRUSR | S_IWUSR) : Fd();
}

// Takes the lock unless another holds it.
Outcome try_take(const Fd& file)
{
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno == EWOULDBLOCK ? Outcome::busy : Outcome::unusable;
    return Outcome::taken;
}

Outcome take(Fd file, Fd& lock, std::chrono::milliseconds limit)
{
    if (!file)
        return Outcome::unusable;
    Outcome outcome = try_take(file);
    for (auto waited = 0ms; outcome == Outcome::busy && waited < limit; waited += look_interval) {
        std::this_thread::sleep_for(look_interval);
        outcome = try_take(file);
    }
    if (outcome == Outcome::taken)
        lock = std::move(file);
    return outcome;
}

} // namespace

Outcome hold(const std::string& name, Fd& lock, std::chrono::milliseconds limit)
{
    return take(open_lock(name), lock, limit);
}

Outcome claim(const std::string& name, Fd& lock)
{
    Fd file = open_lock(name);
    if (!file)
        return Outcome::unusable;
    if (const std::optional<bool> other = locked(file); other != false)
        return other ? Outcome::busy : Outcome::unusable;
    // Nobody else claims it now, so the wait is only for those that look, which is short.
    constexpr std::chrono::seconds looks_end = 5s;
    return take(std::move(file), lock, looks_end);
}

void let_go(Fd& lock)
{
    if (lock)
        ::flock(lock.get(), LOCK_UN);
    lock.reset();
}

std::optional<bool> held(const std::string& name)
{
    if (!make_directory())
        return std::nullopt;
    const Fd file = Fd::open(path_of(name), O_RDONLY);
    if (!file)
        return errno == ENOENT ? std::optional(false) : std::nullopt;
    return locked(file);
}

Handover::Handover(std::string kind) : kind_(std::move(kind))
{
    if (!make_directory())
        return;
    draft_ = path_of(handed_over(kind_ + ".new", ::getpid()));
    fd_ = Fd::open(draft_, O_RDONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd_ && ::flock(fd_.get(), LOCK_EX) != 0)
        fd_.reset();
}

Handover::~Handover()
{
    if (!draft_.empty())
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
        if (!name.starts_with(prefix))
            continue;
        pid_t process = 0;
        const std::string_view id = std::string_view(name).substr(prefix.size());
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), process);
        if (error != std::errc() || end != id.data() + id.size())
            continue; // a draft, or something else
        const std::string path = path_of(name);
        const Fd file = Fd::open(path, O_RDONLY);
        const std::optional<bool> holder = file ? locked(file) : std::optional(false);
        if (holder == true)
            found.push_back(process);
        else if (holder == false)
            files::remove(path);
    }
    return found;
}

void withdraw(const std::string& kind, pid_t process)
{
    files::remove(path_of(handed_over(kind, process)));
}

} // namespace presence
