// The collector's timetable. It keeps the slow commands away from the AgentX loop.
#pragma once

#include "common/collector/data_set.h"
#include "common/util/clock.h"

#include <functional>
#include <vector>

struct Refresh {
    DataSet set;
    std::chrono::seconds period;
    // How soon to look again when the last output is still unread, or `possible` says no.
    std::chrono::seconds retry;
    // Returns whether it got a reading. One that did not is run again sooner than a period, but
    // less and less often while it keeps failing.
    std::function<bool()> produce;

    std::function<bool()> possible = nullptr;
    // The producer runs once a period even while its last output is unread, and leaves that output
    // alone then; a request is still met at the next look.
    bool runs_while_unread = false;
    // For a set that is produced on request only; without one it rests for a period. A request
    // counts only as a regular file of root's, not as what another user planted at its name.
    const char* request_file = nullptr;
    std::chrono::seconds first_due_in{0};
};

class Schedule {
public:
    // A producer that failed runs again after this, then after twice as long each time it fails
    // again, up to its period. One whose command was ended at the limit runs again after its
    // period.
    static constexpr std::chrono::seconds first_retry_after_failure = 5s;

    explicit Schedule(std::vector<Refresh> refreshes);

    // Once a second, until the process is told to stop, refreshes the set that needs it and has
    // waited longest.
    void run();

private:
    struct Entry {
        Refresh refresh;
        RateLimit timer;
        RateLimit unread_run;
        // Zero while the producer gets its readings.
        std::chrono::seconds after_failure{0};
    };

    // Returns whether the producer ran.
    static bool serve(Entry& entry);

    std::vector<Entry> entries_;
};
