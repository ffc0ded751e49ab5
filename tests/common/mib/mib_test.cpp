// A small sub-agent made of the shared pieces, asked through the real master.

#include "common/mib/link.h"
#include "common/mib/log.h"
#include "common/mib/notification.h"
#include "common/mib/scalars.h"
#include "common/mib/status.h"
#include "common/mib/table.h"
#include "common/util/files.h"
#include "common/util/process.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::enterprise;
using snmp::Varbinds;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// One table row. `loads` counts the loader's passes over this very row object, so a value above 1,
// served as column 3, shows that the row outlived a reload.
struct Disk {
    std::string name;
    int loads = 0;
};

// The rows go in with index 1.10 ahead of 1.2, so a walk that gives 1.2 first proves numeric index
// order rather than insertion or text order. Indexing finds a kept row or creates one, and the
// loop then counts this load on every row present.
void load_disks(mib::Rows<Disk>& rows)
{
    rows[mib::index(1, 10)].name = "ten";
    rows[mib::index(1, 2)].name = "two";
    for (auto& [instance, disk] : rows)
        ++disk.loads;
}

class Mib : public testing::Test {
protected:
    // The sub-agent runs in a forked process, so its counter reaches the test through this file.
    static constexpr const char* wake_up_count = "/tmp/wake-ups";

    // Waits for the host to settle before reading, so that work in progress is counted. A missing
    // file reads as 0.
    static int wake_ups()
    {
        host::settle();
        return std::stoi(files::read(wake_up_count).value_or("0"));
    }

    // Serves the table at 99.2.1, inside a scalar group at 99.2, and a revision group at 99.1.
    void start(
        int cache_flags, const std::function<void()>& then = [] {})
    {
        mp::attach();
        // Everything in this lambda runs in the sub-agent, on its own copy of the fixture. `then`
        // comes after registration and before the first wait, so it can already use the table.
        fork_session([&] {
            catch_stop_signals();
            mib::log_to_syslog();
            mib::open_link([](ByteView) {});
            register_objects(cache_flags);
            then();
            // The count is written after a wake-up has been served, the first one as 1. The loop
            // ends when wait_and_serve() returns false, and _exit() keeps the child from running
            // on into the test framework.
            for (int wake_ups = 1; mib::wait_and_serve(); ++wake_ups)
                files::write(wake_up_count, std::to_string(wake_ups));
            ::_exit(0);
        });
        host::settle();
    }

    void register_objects(int cache_flags)
    {
        // Registration is bracketed by begin_init() and end_init() because a preloading table runs
        // its loader in between, and the condition that the loader sets has to last beyond
        // end_init().
        status.begin_init();
        disks.serve({
            .name = "disks",
            .oid = mib::enterprise({99, 2, 1}),
            .cache = {60s, cache_flags},
            .load =
                [this](mib::Rows<Disk>& rows) {
                    load_disks(rows);
                    status.set_condition(Condition::failed);
                    if (files::exists(nothing_read))
                        disks.load_again_after(10s);
                },
            .columns = {{1, mib::octets(&Disk::name)}, {3, mib::integer(&Disk::loads)}},
        });
        mib::serve({"around", mib::enterprise({99, 2}), "a", "b", {{2, mib::integer(7)}}});
        mib::serve(
            {"revision", mib::enterprise({99, 1}), "modes", "objects", status.revision_scalars()});
        status.end_init();
    }

    // While it exists, the loader takes itself to have read nothing.
    static constexpr const char* nothing_read = "/tmp/nothing-read";
    const mib::ModuleStatus status{.entry = 18, .health_slot = 14, .major = 1, .minor = 45};
    mib::Table<Disk> disks;
};

TEST_F(Mib, AWalkGoesColumnByColumnInIndexOrder)
{
    start(mib::cache::preload);
    const Varbinds expected{
        {enterprise("99.1.1.0"), "int 1"},        {enterprise("99.1.2.0"), "int 45"},
        {enterprise("99.1.3.0"), "int 4"},        {enterprise("99.2.1.1.1.1.2"), "'two'"},
        {enterprise("99.2.1.1.1.1.10"), "'ten'"}, {enterprise("99.2.1.1.3.1.2"), "int 1"},
        {enterprise("99.2.1.1.3.1.10"), "int 1"}, {enterprise("99.2.2.0"), "int 7"},
    };
    EXPECT_EQ(snmp::walk(enterprise("99")), expected);
    EXPECT_EQ(snmp::bulk_walk(enterprise("99"), 3), expected);

    // Most starting points name nothing that exists: a place before the first column, a bare
    // column, an instance with an extra 0, the absent column 2 and a place past the table's entry.
    // Each must lead to the next instance that does exist, so 1.2.0 leads to 1.10.
    const std::pair<const char*, const char*> successors[] = {
        {"99.2.1.0.9", "99.2.1.1.1.1.2"},
        {"99.2.1.1.1.1", "99.2.1.1.1.1.2"},
        {"99.2.1.1.1.1.2.0", "99.2.1.1.1.1.10"},
        {"99.2.1.1.2.7", "99.2.1.1.3.1.2"},
        {"99.2.1.2", "99.2.2.0"},
        {"99.1.2", "99.1.2.0"},
    };
    for (const auto& [from, next] : successors)
        EXPECT_EQ(snmp::get_next(enterprise(from)).oid, enterprise(next)) << from;
}

TEST_F(Mib, AGetTellsAnUnknownObjectFromAnUnknownInstance)
{
    start(mib::cache::on_demand);
    // A served column or scalar with a wrong or incomplete index gives noSuchInstance. Columns 2
    // and 4, the table's root and scalar 4 are not served at all and give noSuchObject.
    const std::pair<const char*, const char*> cases[] = {
        {"99.2.1.1.1.1.10", "'ten'"},
        {"99.2.1.1.1.1.3", "noSuchInstance"},
        {"99.2.1.1.1.1", "noSuchInstance"},
        {"99.2.1.1.2.1.2", "noSuchObject"},
        {"99.2.1.1.4.1.2", "noSuchObject"},
        {"99.2.1", "noSuchObject"},
        {"99.1.2.0", "int 45"},
        {"99.1.2.1", "noSuchInstance"},
        {"99.1.4.0", "noSuchObject"},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(snmp::get(enterprise(name)), value) << name;
    EXPECT_THAT(host::syslog(), HasSubstr("unknown object (4) in objects"));
}

// What the library passes on within itself is served before the loop goes round, so that the
// upkeep and the status check after each wake-up are paid once a request.
TEST_F(Mib, EachRequestIsServedInOneWakeUp)
{
    start(mib::cache::preload);
    // Start-up may have caused wake-ups of its own, so only the difference from this count is
    // compared.
    const int before = wake_ups();
    // Each is let run its course before the next, which could otherwise share its wake-ups.
    for (int request = 1; request <= 5; ++request) {
        EXPECT_EQ(snmp::get(enterprise("99.1.2.0")), "int 45");
        EXPECT_EQ(wake_ups() - before, request);
    }
}

TEST_F(Mib, OnlyAnUnknownObjectBelowAGroupIsLogged)
{
    start(mib::cache::on_demand);
    snmp::walk(enterprise("99"));
    snmp::bulk_walk(enterprise("99"), 3);
    // The group's own name has no object number below it, so it is refused without a log line. The
    // check for an empty log has to come before the request for 99.1.0, which does name an object,
    // number 0, and is logged.
    EXPECT_EQ(snmp::get(enterprise("99.1")), "noSuchObject");
    EXPECT_EQ(snmp::get_next(enterprise("99.1")).oid, enterprise("99.1.1.0"));
    EXPECT_THAT(host::syslog(), Not(HasSubstr("unknown object")));

    EXPECT_EQ(snmp::get(enterprise("99.1.0")), "noSuchObject");
    EXPECT_THAT(host::syslog(), HasSubstr("unknown object (0) in objects"));
}

TEST_F(Mib, ARequestReloadsOnlyAnExpiredCacheAndKeptRowsSurviveIt)
{
    start(mib::cache::preload_and_keep_rows);
    const auto loads = [] { return snmp::get(enterprise("99.2.1.1.3.1.2")); };
    // At 40 seconds the preloaded rows are still valid. Ten more minutes cover many cache
    // lifetimes, yet the count rises only to 2, because a request causes the reload and not the
    // passing of time.
    host::advance(40s);
    EXPECT_EQ(loads(), "int 1");
    host::advance(10min);
    EXPECT_EQ(loads(), "int 2");
    EXPECT_EQ(loads(), "int 2");
}

TEST_F(Mib, ALoaderThatReadNothingIsRunAgainSoonerUntilItReadsSomething)
{
    start(mib::cache::preload_and_keep_rows);
    const auto loads = [] { return snmp::get(enterprise("99.2.1.1.3.1.2")); };
    host::write(nothing_read, "");
    // The load at 65 seconds finds the marker and is valid for 10 seconds only, so the request at
    // 80 loads again.
    host::advance(65s);
    EXPECT_EQ(loads(), "int 2");
    EXPECT_EQ(loads(), "int 2");
    host::advance(15s);
    EXPECT_EQ(loads(), "int 3");

    host::remove(nothing_read);
    // The load at 95 seconds no longer finds the marker, so the usual 60 seconds apply again: 110
    // is too early for another load, and 160 is late enough.
    host::advance(15s);
    EXPECT_EQ(loads(), "int 4");
    host::advance(15s);
    EXPECT_EQ(loads(), "int 4");
    host::advance(50s);
    EXPECT_EQ(loads(), "int 5");
}

TEST_F(Mib, AnOnDemandTableWaitsForARequestAndStartsEachLoadEmpty)
{
    start(mib::cache::on_demand);
    // Reading the status does not load the table, so the condition is still 2. The first request
    // for a cell runs the loader, and the condition turns to 4.
    EXPECT_EQ(snmp::get(enterprise("99.1.3.0")), "int 2");
    EXPECT_EQ(snmp::get(enterprise("99.2.1.1.3.1.2")), "int 1");
    EXPECT_EQ(snmp::get(enterprise("99.1.3.0")), "int 4");
    host::advance(70s);
    // The cache has expired, but the rows are created anew, so the count is 1 again where kept
    // rows would show 2.
    EXPECT_EQ(snmp::get(enterprise("99.2.1.1.3.1.2")), "int 1");
}

TEST_F(Mib, ANotificationFollowsItsRecordAndCarriesEveryType)
{
    start(mib::cache::preload, [this] {
        // This needs the preloaded table, as an empty one has no first row. In index order that
        // row is 1.2, the disk named "two".
        const auto& [instance, disk] = *disks.rows().begin();
        const mib::Oid name = mib::enterprise({99, 9});
        send_host_config_chg_to_Mox("QVRIDE");
        // Columns are sent in the order asked for, 3 before 1. Numbers are cut to 32 bits:
        // 0xFFFFFFFF as an integer is -1, -1 as a counter is 4294967295, and 0x100000005 as a
        // gauge is 5.
        mib::notify(14004, Condition::failed,
                    mib::concatenate(disks.varbinds(instance, disk, {3, 1}),
                                     {{name, mib::integer(0xFFFFFFFFu)},
                                      {name, mib::counter(-1)},
                                      {name, mib::gauge(0x100000005)},
                                      {name, mib::timeticks(100)},
                                      {name, mib::octets(Bytes{0, 255})},
                                      {name, mib::ip_address(Bytes{192, 0, 2, 1})},
                                      {name, mib::object_id(mib::mib2({}))}}));
    });

    const mp::Events events = mp::take_events();
    EXPECT_EQ(events.names(), "change QVRIDE, 14004");
    const std::string name = enterprise("99.9");
    // The first two varbinds, the system name and the one at 11.2.11.1.0, are not among those
    // passed in; they come ahead of them.
    EXPECT_EQ(events.varbinds(14004), (Varbinds{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                                                {enterprise("11.2.11.1.0"), "int 16"},
                                                {enterprise("99.2.1.1.3.1.2"), "int 1"},
                                                {enterprise("99.2.1.1.1.1.2"), "'two'"},
                                                {name, "int -1"},
                                                {name, "counter 4294967295"},
                                                {name, "gauge 5"},
                                                {name, "ticks 100"},
                                                {name, "hex 00 ff"},
                                                {name, "ip 192.0.2.1"},
                                                {name, "oid 1.3.6.1.2.1"}}));
}

TEST_F(Mib, TheRecordFollowsTheSessionAndIsNotWrittenWithoutOne)
{
    start(mib::cache::preload, [] {
        mib::repeat_every(60s, [] {
            files::append("/tmp/written", send_host_config_chg_to_Mox("QVRFCA") ? "y" : "n");
        });
    });
    // The repeat falls due at 60 seconds without a master and at 120 with one, which gives "n" and
    // then "y". The refused record is not sent later, so only one change arrives.
    mp::kill_master();
    host::advance(70s);
    mp::start_master();
    host::advance(60s);
    EXPECT_EQ(host::read("/tmp/written"), "ny");
    EXPECT_EQ(mp::take_events().names(), "change QVRFCA");
}

TEST(StatusArrays, AConditionFoundDuringInitStands)
{
    const mib::ModuleStatus nic{.entry = 18, .health_slot = 14, .major = 1, .minor = 45};
    nic.begin_init();
    nic.set_condition(Condition::degraded);
    nic.end_init();
    // Entries are four bytes long, so entry 18 begins at 18 * 4 = 72. Its second byte is the
    // condition, 3 for degraded, which end_init() must not reset, and the last two are the major
    // and minor revision.
    EXPECT_THAT(bytes::copy(mib::qvrHostMibStatusArray().subspan(72, 4)), ElementsAre(1, 3, 1, 45));
    EXPECT_EQ(mib::qvrHostMibHealthStatusArray()[14], 3);
}

} // namespace
