#include "common/collector/schedule.h"

#include "common/util/files.h"
#include "common/util/process.h"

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
// first sets would keep the last ones from ever being served.
void Schedule::run()
{
    while (sleep_while_running(1s))
        for (Entry& entry : entries_)
            if (entry.timer.take_turn() && serve(entry))
                break;
}

bool Schedule::serve(Entry& entry)
{
    const Refresh& refresh = entry.refresh;
    if (refresh.request_file && !files::exists(refresh.request_file))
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
    refresh.produce();
    return true;
}
