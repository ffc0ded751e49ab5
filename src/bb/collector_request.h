// A request of the health-log process to the collector: for a usage sample, or for the listings
// behind the static records. A pass waits for the answer only for so long after the request, and
// then goes on without it, so that a reading that keeps failing, or a collector that is gone,
// holds up none of the process's other work. The request stands until its answer is taken, and
// the answer is looked for at each turn and between the turns.
#pragma once

#include "common/collector/data_set.h"

#include <chrono>

class CollectorRequest {
public:
    explicit constexpr CollectorRequest(const DataSet& answer) : answer_(&answer) {}

    // Starts the time of the request, unless one is standing already.
    void make();
    bool standing() const { return standing_; }
    bool answered() const { return answer_->ready(); }
    // True once the answer is there; false when the time given to the request has run out, or
    // the process was told to stop.
    bool wait() const;
    // The answer was taken: the next request is a new one.
    void met() { standing_ = false; }

private:
    const DataSet* answer_;
    bool standing_ = false;
    std::chrono::steady_clock::time_point made_;
};
