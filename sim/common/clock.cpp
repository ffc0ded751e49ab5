#include "sim/common/clock.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <linux/futex.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sim {
namespace {

using ReadClock = int(clockid_t, timespec*);

// The kernel maps a small library into each process that reads the clocks without a system call.
// It cannot be reached through the C library's clock_gettime, which is ours in a host's process, so
// its function is looked up in its symbol table; nothing, if it has none, and the system call
// serves.
ReadClock* kernel_library_clock()
{
    const auto base = ::getauxval(AT_SYSINFO_EHDR);
    if (base == 0)
        return nullptr;
    const auto* file = reinterpret_cast<const ElfW(Ehdr)*>(base);
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(base + file->e_phoff);
    ElfW(Addr) load = 0;
    const ElfW(Dyn)* dynamic = nullptr;
    bool loaded = false;
    for (int i = 0; i < file->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && !loaded) {
            load = base + segments[i].p_offset - segments[i].p_vaddr;
            loaded = true;
        } else if (segments[i].p_type == PT_DYNAMIC) {
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + segments[i].p_offset);
        }
    }
    if (!loaded || !dynamic)
        return nullptr;

    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Word)* hash = nullptr;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_SYMTAB)
            symbols = reinterpret_cast<const ElfW(Sym)*>(load + entry->d_un.d_ptr);
        else if (entry->d_tag == DT_STRTAB)
            names = reinterpret_cast<const char*>(load + entry->d_un.d_ptr);
        else if (entry->d_tag == DT_HASH)
            hash = reinterpret_cast<const ElfW(Word)*>(load + entry->d_un.d_ptr);
    }
    if (!symbols || !names || !hash)
        return nullptr;

    const ElfW(Word) count = hash[1]; // the chain has an entry for each symbol
    for (ElfW(Word) i = 0; i < count; ++i) {
        const ElfW(Sym)& symbol = symbols[i];
        const std::string_view name = names + symbol.st_name;
        if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_shndx != SHN_UNDEF &&
            (name == "__vdso_clock_gettime" || name == "__kernel_clock_gettime"))
            return reinterpret_cast<ReadClock*>(load + symbol.st_value);
    }
    return nullptr;
}

// Whoever comes first creates the file; all zeros is a clock that has not moved.
SharedClock* map_clock()
{
    const int file = ::open(clock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    void* memory = MAP_FAILED;
    if (file >= 0 && ::ftruncate(file, sizeof(SharedClock)) == 0)
        memory = ::mmap(nullptr, sizeof(SharedClock), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        std::perror(clock_path);
        std::abort();
    }
    ::close(file);

    auto* clock = static_cast<SharedClock*>(memory);
    Duration unset{};
    clock->start.compare_exchange_strong(unset, real_time());
    return clock;
}

} // namespace

SharedClock& shared_clock()
{
    static SharedClock* const clock = map_clock();
    return *clock;
}

// The file is mapped by many processes, so the futex is a shared one.
void announce_publication()
{
    std::atomic<std::uint32_t>& publications = shared_clock().publications;
    publications.fetch_add(1);
    ::syscall(SYS_futex, &publications, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool await_publication(std::uint32_t seen, Duration limit)
{
    std::atomic<std::uint32_t>& publications = shared_clock().publications;
    const timespec length = to_timespec(limit);
    if (::syscall(SYS_futex, &publications, FUTEX_WAIT, seen, &length, nullptr, 0) != 0 &&
        errno == ETIMEDOUT)
        return false;
    return publications.load() != seen;
}

Duration real_time(clockid_t clock)
{
    static ReadClock* const read_clock = kernel_library_clock();
    timespec now{};
    if (!read_clock || read_clock(clock, &now) != 0)
        ::syscall(SYS_clock_gettime, clock, &now);
    return now.tv_sec * 1s + now.tv_nsec * 1ns;
}

void real_sleep(Duration duration)
{
    const timespec length = to_timespec(duration);
    ::syscall(SYS_clock_nanosleep, CLOCK_MONOTONIC, 0, &length, nullptr);
}

} // namespace sim
