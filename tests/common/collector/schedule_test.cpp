#include "common/collector/schedule.h"

#include "common/util/files.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "support/host.h"

#include <gmock/gmock.h>

#include <unistd.h>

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
            return true;
        };
    };
    // Reads the first set at 62 s, a second after its period ran out and its look found it unread.
    const auto consumer = [&] {
        produced.emplace_back(never_published.marker, clock.elapsed());
        first.release();
        return true;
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

// A set whose producer keeps failing is produced again after 5 s, then after twice as long each
// time, up to its period; and every set that is due is served in its turn, the one due longest
// first.
struct Timetable {
    const char* name;
    struct Set {
        std::chrono::seconds period;
        std::chrono::seconds retry;
        int failures; // -1 for ever
        bool runs_while_unread = false;
        // Each run's command hangs, and is ended at the limit.
        bool hangs = false;
    };
    std::vector<Set> sets;
    std::chrono::seconds lasting;
    // When each set was produced.
    std::vector<std::vector<int>> produced;
};

const Timetable timetables[] = {
    {"FailingForGood",
     {{60s, 1s, -1, true}, {60s, 5s, 0}, {120s, 10s, 0}},
     200s,
     {{1, 6, 16, 36, 76, 136, 196}, {2, 62, 122, 182, 242}, {3, 123}}},
    {"FailingTwice", {{60s, 10s, 2}, {60s, 5s, 0}}, 150s, {{1, 6, 16, 76, 136}, {2, 62, 122, 182}}},
    // Each hang holds the other set up for 40 s; it is tried again a period after it was ended.
    {"HangingForGood",
     {{120s, 5s, -1, false, true}, {60s, 5s, 0}},
     250s,
     {{1, 161}, {42, 102, 202, 262}}},
    {"DueTogetherAgainAndAgain",
     {{2s, 1s, 0}, {2s, 1s, 0}, {2s, 1s, 0}},
     12s,
     {{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}}},
};

void PrintTo(const Timetable& timetable, std::ostream* out)
{
    *out << timetable.name;
}

class Timetables : public testing::TestWithParam<Timetable> {};

TEST_P(Timetables, ServeEveryDueSetInItsTurn)
{
    const host::FastClock clock;
    catch_stop_signals();
    const Timetable& timetable = GetParam();
    std::vector<std::vector<int>> produced(timetable.sets.size());
    std::vector<Refresh> refreshes;
    for (std::size_t i = 0; i < timetable.sets.size(); ++i) {
        const Timetable::Set& set = timetable.sets[i];
        refreshes.push_back({
            .set = never_published,
            .period = set.period,
            .retry = set.retry,
            .produce =
                [&, i, failures = set.failures, hangs = set.hangs]() mutable {
                    produced[i].push_back(static_cast<int>(clock.elapsed().count()));
                    if (clock.elapsed() >= timetable.lasting)
                        yvk_running = 0;
                    if (hangs)
                        yvk_systemCmd("sleep 900");
                    if (failures == 0)
                        return true;
                    if (failures > 0)
                        --failures;
                    return false;
                },
            .runs_while_unread = set.runs_while_unread,
        });
    }
    Schedule(std::move(refreshes)).run();
    EXPECT_EQ(produced, timetable.produced);
}

INSTANTIATE_TEST_SUITE_P(, Timetables, testing::ValuesIn(timetables),
                         [](const auto& test) { return test.param.name; });

// A set that is produced on request is asked for only by a request of root's: a link that another
// user planted at its name, to a file that is there, asks for nothing.
TEST(Schedule, ARequestCountsOnlyAsAFileOfRoots)
{
    const host::FastClock clock;
    catch_stop_signals();
    host::write("/etc/asked", "");
    ::symlink("/etc/asked", "/tmp/asked");
    std::vector<std::chrono::seconds> produced;
    Schedule({
                 {.set = first,
                  .period = 10s,
                  .retry = 1s,
                  .produce =
                      [&] {
                          produced.push_back(clock.elapsed());
                          return true;
                      },
                  .request_file = "/tmp/asked"},
                 {.set = never_published,
                  .period = 10min,
                  .retry = 10s,
                  .produce =
                      [] {
                          files::remove("/tmp/asked");
                          return files::touch("/tmp/asked");
                      },
                  .first_due_in = 30s},
                 {.set = third,
                  .period = 10min,
                  .retry = 10s,
                  .produce =
                      [] {
                          yvk_running = 0;
                          return true;
                      },
                  .first_due_in = 45s},
             })
        .run();

    ASSERT_FALSE(produced.empty());
    EXPECT_GE(produced.front(), 30s);
}

} // namespace
