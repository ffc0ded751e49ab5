#include "bb/collector_request.h"

#include "common/util/clock.h"
#include "common/util/process.h"

namespace {

// A collector that works answers within about a minute: both sets come round every 60 s, and a
// few others may be served first. Twice that leaves room for a slow host.
constexpr auto answer_limit = 120s;

} // namespace

void CollectorRequest::make()
{
    if (standing_)
        return;
    standing_ = true;
    made_ = std::chrono::steady_clock::now();
}

bool CollectorRequest::wait() const
{
    return wait_until([this] { return answered(); }, made_ + answer_limit);
}
