#include "common/collector/schedule.h"

#include "common/util/files.h"
#include "common/util/process.h"

#include <algorithm>

Schedule::Schedule(std::vector<Refresh> refreshes)
{
    for (Refresh& refresh : refreshes) {
        RateLimit timer(refresh.period);
        timer.postpone(refresh.first_due_in);
        entries_.push_back({std::move(refresh), timer});
    }
}

void Schedule::run()
{
    while (sleep_while_running(1s)) {
        const auto due =
            std::ranges::find_if(entries_, [](const Entry& entry) { return entry.timer.due(); });
        if (due != entries_.end())
            serve(*due);
    }
}

void Schedule::serve(Entry& entry)
{
    const Refresh& refresh = entry.refresh;
    entry.timer.restart();
    if (refresh.request_file && !files::exists(refresh.request_file))
        return;

    if (refresh.set.ready() || (refresh.possible && !refresh.possible()))
        entry.timer.postpone(refresh.retry);
    else
        refresh.produce();
}
