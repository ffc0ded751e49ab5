#include "sim/common/stepper.h"

#include "sim/common/processes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

namespace sim {
namespace {

constexpr Duration never = Duration::max();

// Keeps a process that retries every millisecond from making each millisecond a step.
constexpr Duration shortest_jump = 100ms;

// A wait this short paces a device in the middle of some work, which settling sees through; but
// only so many times, since it may also be an endless retry.
constexpr Duration longest_pause = 10ms;
constexpr int most_pauses = 50;

// One process at a time moves the clock.
class Turn {
public:
    Turn() : file_(::open(clock_path, O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        ::flock(file_, LOCK_EX);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { ::close(file_); }

private:
    int file_;
};

// A moment at which everybody was at rest.
struct Rest {
    Duration time;
    Duration next_deadline = never;
    Duration end_of_pause = never;
};

Rest read_deadlines(const std::vector<Process>& processes)
{
    Rest rest{.time = host_time()};
    for (const Waiter& waiter : shared_clock().waiters) {
        const pid_t pid = waiter.pid;
        if (pid == 0)
            continue;
        const auto owner = std::ranges::find(processes, pid, &Process::pid);
        if (owner == processes.end() || !owner->sleeping())
            continue;
        rest.next_deadline = std::min(rest.next_deadline, waiter.deadline.load());
        if (waiter.length.load() <= longest_pause)
            rest.end_of_pause = std::min(rest.end_of_pause, waiter.deadline.load());
    }
    return rest;
}

std::vector<pid_t> pids_of(const std::vector<Process>& processes)
{
    std::vector<pid_t> pids;
    std::ranges::transform(processes, std::back_inserter(pids), &Process::pid);
    return pids;
}

// Where a process is, for whoever has to find out why it does not rest. A debugger cannot attach
// to a process that is traced already, so its threads' states and kernel waits are shown as well.
void report_where(const Process& process)
{
    const std::string pid = std::to_string(process.pid);
    const std::string where =
        "gdb -q -batch -p " + pid + " -ex 'thread apply all bt 30' </dev/null >&2 2>&1; " +
        "for task in /proc/" + pid +
        "/task/*; do "
        "echo \"thread ${task##*/}: $(grep -E '^(Name|State|TracerPid):' $task/status | "
        "tr '\\n\\t' '  ') waits in $(cat $task/wchan)\" >&2; done";
    std::system(where.c_str());
}

// A process that spins is told from one that a loaded machine keeps waiting by the processor time
// that it takes. Real time runs out only while the same processes go on: a command that starts or
// ends is progress, however long a long chain of them takes.
Rest wait_for_rest()
{
    // The naps below are short by design; a timer's usual slack would make the first of them
    // several times as long.
    static const bool precise_naps [[maybe_unused]] = ::prctl(PR_SET_TIMERSLACK, 1000UL) == 0;
    constexpr Duration first_nap = 20us;
    constexpr Duration longest_nap = 1ms;
    constexpr Duration most_work = 30s;
    // Well inside the two minutes that a test is given, so that the report below is seen.
    constexpr Duration patience = 60s;
    // From one rest to the next most processes stay asleep, and are only checked.
    static RestWatch watch;
    Duration give_up = real_time() + patience;
    std::vector<pid_t> seen;
    std::map<pid_t, long long> busy_from; // processor time when it was first seen busy
    for (Duration nap = first_nap;;) {
        const std::uint32_t published = shared_clock().publications.load();
        // Read between the looks, which tell whether anybody has moved meanwhile.
        watch.look_at_movers();
        const Rest rest = read_deadlines(watch.processes());
        if (watch.look())
            return rest;

        const std::vector<Process>& processes = watch.processes();
        if (std::vector<pid_t> pids = pids_of(processes); pids != seen) {
            seen = std::move(pids);
            give_up = real_time() + patience;
        }
        if (const auto busy = std::ranges::find_if_not(processes, &Process::at_rest);
            busy != processes.end()) {
            const long long from =
                busy_from.try_emplace(busy->pid, busy->cpu_nanoseconds).first->second;
            // The leak check at a sanitized process's exit yields in a loop while it is traced,
            // and on a loaded machine that may take long: it is work, not spinning.
            const bool spins =
                busy->cpu_nanoseconds - from > std::chrono::nanoseconds(most_work).count() &&
                !traced(busy->pid);
            if (spins || real_time() > give_up) {
                std::fprintf(stderr, "sim: %s[%d] never comes to rest (state %c, %s)\n",
                             busy->name.c_str(), busy->pid, busy->state,
                             spins ? "spinning" : "for minutes");
                report_where(*busy);
                ::_exit(1);
            }
        }
        // One that has just published a deadline is about to sleep on it.
        nap = await_publication(published, nap) ? first_nap : std::min(nap * 2, longest_nap);
    }
}

void wake_until(Duration time)
{
    for (Waiter& waiter : shared_clock().waiters) {
        pid_t pid = waiter.pid;
        if (pid == 0 || waiter.deadline.load() > time)
            continue;
        if (::kill(pid, wake_signal) != 0 && errno == ESRCH) // it was killed while it waited
            waiter.pid.compare_exchange_strong(pid, 0);
    }
}

void jump_to(Duration time)
{
    std::atomic<Duration>& offset = shared_clock().offset;
    offset = std::max(offset.load(), time - real_time());
    wake_until(host_time());
}

void step(const Rest& rest, Duration limit)
{
    jump_to(std::min(std::max(rest.next_deadline, rest.time + shortest_jump), limit));
}

Rest finish_pauses()
{
    Rest rest = wait_for_rest();
    for (int i = 0; i < most_pauses && rest.end_of_pause != never; ++i) {
        jump_to(rest.end_of_pause);
        rest = wait_for_rest();
    }
    return rest;
}

} // namespace

void settle()
{
    const Turn turn;
    finish_pauses();
}

void advance(Duration duration)
{
    const Turn turn;
    Rest rest = finish_pauses();
    for (const Duration target = rest.time + duration; rest.time < target; rest = wait_for_rest())
        step(rest, target);

    // Those who wait on have to work out afresh how much real time is left.
    wake_until(never);
    finish_pauses();
}

bool advance_until(const std::function<bool()>& done, Duration limit)
{
    settle();
    for (const Duration end = host_time() + limit; !done(); advance(1s))
        if (host_time() >= end)
            return false;
    return true;
}

void run_on()
{
    for (;; real_sleep(200us)) {
        const Turn turn;
        if (const Rest rest = wait_for_rest(); rest.next_deadline != never) {
            jump_to(rest.next_deadline);
            wake_until(never);
        }
    }
}

} // namespace sim
