#include "common/collector/schedule.h"

#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/shell.h"

#include <algorithm>

Schedule::Schedule(std::vector<Refresh> refreshes)
{
    for (Refresh& refresh : refreshes) {
        RateLimit timer(refresh.period);
        timer.postpone(refresh.first_due_in);
        const RateLimit unread_run(refresh.period);
        entries_.push_back({std::move(refresh), timer, unread_run});
    }
}

// Only a producer uses up a second. Were a look at an unread set to do so too, the retries of the
// first sets would keep the last ones from ever being served. The set that has been due longest
// goes first, and sets due since the same moment go in the timetable's order: a set that is due
// again and again, as one whose producer keeps failing, cannot keep the others waiting.
void Schedule::run()
{
    std::vector<Entry*> due;
    while (sleep_while_running(1s)) {
        due.clear();
        for (Entry& entry : entries_)
            if (entry.timer.due())
                due.push_back(&entry);
        std::ranges::stable_sort(
            due, [](const Entry* a, const Entry* b) { return a->timer.due_before(b->timer); });
        for (Entry* entry : due)
            if (serve(*entry))
                break;
    }
}

bool Schedule::serve(Entry& entry)
{
    const Refresh& refresh = entry.refresh;
    entry.timer.restart();
    if (refresh.request_file && !files::owned_by_root(refresh.request_file))
        return false;

    const bool unread = refresh.set.ready();
    if (unread || (refresh.possible && !refresh.possible())) {
        entry.timer.postpone(refresh.retry);
        if (!unread || !refresh.runs_while_unread || !entry.unread_run.due())
            return false;
    }
    // Looked at as often as while unread, so that the next request is met as soon.
    if (refresh.runs_while_unread)
        entry.timer.postpone(refresh.retry);
    entry.unread_run.restart();
    const std::size_t cut_short = commands_cut_short();
    if (refresh.produce()) {
        entry.after_failure = 0s;
        return true;
    }
    // A command that hung has held the others up for as long as any may: it is tried once a
    // period, not sooner.
    const bool hung = commands_cut_short() != cut_short;
    entry.after_failure =
        entry.after_failure == 0s && !hung
            ? first_retry_after_failure
            : std::min(hung ? refresh.period : 2 * entry.after_failure, refresh.period);
    entry.timer.postpone(entry.after_failure);
    return true;
}
