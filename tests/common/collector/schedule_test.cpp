#include "common/collector/schedule.h"

#include "common/util/files.h"
#include "common/util/process.h"
#include "support/host.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::FieldsAre;

namespace {

constexpr DataSet first{"/tmp/first.done"};
constexpr DataSet second{"/tmp/second.done"};
constexpr DataSet third{"/tmp/third.done"};
constexpr DataSet never_published{"/tmp/never.done"};

// Sets that are due together are produced one a second, in the order of the timetable. A look at
// a set whose last output is unread takes no second, and is repeated after the set's retry.
TEST(Schedule, ProducesOneDueSetASecondInItsOrderAndLooksAgainAfterTheRetry)
{
    const host::FastClock clock;
    catch_stop_signals();
    std::vector<std::pair<const char*, std::chrono::seconds>> produced;
    const auto producer = [&](const DataSet& set) {
        return [&] {
            produced.emplace_back(set.marker, clock.elapsed());
            set.publish();
            if (produced.size() == 5)
                yvk_running = 0;
        };
    };
    // Reads the first set at 62 s, a second after its period ran out and its look found it unread.
    const auto consumer = [&] {
        produced.emplace_back(never_published.marker, clock.elapsed());
        first.release();
    };

    Schedule({
                 {first, 60s, 5s, producer(first)},
                 {second, 60s, 10s, producer(second)},
                 {third, 120s, 10s, producer(third)},
                 {.set = never_published,
                  .period = 10min,
                  .retry = 10s,
                  .produce = consumer,
                  .first_due_in = 62s},
             })
        .run();

    EXPECT_THAT(produced,
                ElementsAre(FieldsAre(first.marker, 1s), FieldsAre(second.marker, 2s),
                            FieldsAre(third.marker, 3s), FieldsAre(never_published.marker, 62s),
                            FieldsAre(first.marker, 66s)));
    EXPECT_TRUE(files::exists(second.marker));
}

} // namespace
