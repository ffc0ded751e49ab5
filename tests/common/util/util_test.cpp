/*
 * Exercises the shared helpers for text, shell commands, files, sockets, logging and OS detection
 * with actual files, processes and signals. Most file cases put something at a name in /tmp, run
 * the operation, and then look both at the name and at whatever the planted thing pointed to.
 * Results are often read back through host commands, so that a helper is not judged by its own
 * reading. Tests that signal this process or use the fast clock call catch_stop_signals before the
 * first wait.
 */
#include "common/util/fd.h"
#include "common/util/files.h"
#include "common/util/host.h"
#include "common/util/log.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "common/util/socket.h"
#include "common/util/text.h"
#include "support/host.h"

#include <gmock/gmock.h>

#include <fnmatch.h>
#include <sys/stat.h>

#include <functional>

using testing::ContainsRegex;
using testing::ElementsAre;

namespace {

TEST(Text, LinesLoseEitherLineEndAndTheLastNeedsNone)
{
    // The second argument is the number of leading lines to skip: 1 drops "head" here. The blank
    // line stays as an empty entry.
    EXPECT_THAT(text::lines("head\r\none\n\ntwo", 1), ElementsAre("one", "", "two"));
    // Skipping two lines of a text that has only one gives an empty list.
    EXPECT_THAT(text::lines("head\n", 2), ElementsAre());
}

TEST(Text, ANumberThatDoesNotFitIsNone)
{
    EXPECT_EQ(text::number("  -12 blocks"), -12);
    EXPECT_EQ(text::number(" 0x103c", 16), 0x103C);
    // 4294967297 is 2^32 + 1, so a 32-bit result would wrap to 1; 0 is expected instead, and the
    // 64-bit form below holds the value.
    EXPECT_EQ(text::number("4294967297"), 0);
    EXPECT_EQ(text::number<std::uint64_t>("4294967297"), 4294967297u);
}

TEST(Text, DeviceStringsAreCutAndCleaned)
{
    EXPECT_EQ(getStr("ABC123  ", 8), "ABC123");
    // The number is no plain length limit: with 2, all five characters still come back.
    EXPECT_EQ(getStr("AB-XY", 2), "AB-XY");
    EXPECT_EQ(cleanStr("abc  \n"), "abc");
    EXPECT_EQ(cleanStr("abc\xE4"), "abc");
    // The first character is kept even where it would be dropped further on: a lone space
    // survives, and "~~~" shrinks to one "~".
    EXPECT_EQ(cleanStr(" "), " ");
    EXPECT_EQ(cleanStr("~~~"), "~");
}

TEST(Shell, AQuotedWordArrivesAsItIs)
{
    // The last word mixes command substitution, a backslash, a double quote, a glob, a newline and
    // an ampersand, each of which the shell would act on if it were left bare. The %s prints its
    // argument without interpreting it, so the output can be compared byte for byte.
    for (const std::string word : {"", "two words", "it's", "$(reboot);`reboot` \\ \" *\n&"})
        EXPECT_EQ(host::run("printf '[%s]' " + shell_quote(word)).out, "[" + word + "]");
}

TEST(Shell, AStopSignalEndsTheCommandAndReachesTheCallersHandler)
{
    // The result is a wait status, not an exit code: exit 3 comes back in the high byte, as 768.
    EXPECT_EQ(yvk_systemCmd("exit 3"), 3 << 8);

    catch_stop_signals();
    const pid_t us = ::getpid();
    // The signal has to come from another process, because this one is blocked in the command
    // below when the half second is over.
    host::spawn("sh -c 'sleep 0.5; kill -INT " + std::to_string(us) + "'");
    const auto start = std::chrono::steady_clock::now();
    // The background sleep shows whether the whole group is ended and not just the shell. If only
    // the foreground sleep died, the shell would go on to the echo and /tmp/late would appear.
    EXPECT_EQ(yvk_systemCmd("sleep 60 & sleep 60; echo late >/tmp/late"), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Zero shows that the caller's handler ran as well, so the wait did not keep the signal to
    // itself.
    EXPECT_EQ(yvk_running, 0);
    EXPECT_THAT(host::pids("sleep"), testing::IsEmpty()) << "the command ends with the wait";

    // Stopping goes on running the commands that tidy up.
    EXPECT_EQ(yvk_systemCmd("echo tidy >/tmp/tidy"), 0);
    EXPECT_EQ(host::read("/tmp/tidy"), "tidy\n");
    EXPECT_FALSE(files::exists("/tmp/late"));
}

TEST(Files, OnlyARegularFileOfRootsSteersAProgram)
{
    host::write("/tmp/marker", "");
    host::write("/tmp/root-owned", "");
    ::symlink("/tmp/root-owned", "/tmp/link");
    ::link("/tmp/root-owned", "/tmp/hard-link");
    ::mkdir("/tmp/folder", 0755);
    host::write("/tmp/group-writable", "");
    ::chmod("/tmp/group-writable", 0664);
    host::write("/opt/yvk/group-writable", "");
    ::chmod("/opt/yvk/group-writable", 0664);
    // Each refused path breaks one condition: it is a link, has a second name, is a folder, is
    // absent, or lies in /tmp and can be written by its group.
    const struct {
        const char* path;
        bool counts;
    } cases[] = {
        {"/tmp/marker", true},          {"/tmp/link", false},
        {"/tmp/hard-link", false},      {"/tmp/root-owned", false}, // it has two names now
        {"/tmp/folder", false},         {"/tmp/none", false},
        {"/tmp/group-writable", false}, {"/opt/yvk/group-writable", true}, // only root writes there
    };
    for (const auto& test : cases)
        EXPECT_EQ(files::owned_by_root(test.path), test.counts) << test.path;
}

// What another user can plant at a name in /tmp, with what it points at. A file of another user's
// cannot be made here, where only root has an id; a file of root's that others can write stands in
// for it, as the reader's check is the same.
struct Planted {
    // Goes into the failure messages, and its first words also select the check for a folder's
    // contents in the test below.
    const char* what;
    // Needs a path at which nothing exists: the system calls inside do not report a failure, so a
    // leftover would quietly stay in place of the planted thing.
    std::function<void(const std::string&)> plant;
};

// Lies in /tmp like the planted names, since a hard link needs both of its names on one file
// system.
constexpr const char* victim_in_tmp = "/tmp/victim.dat";

const std::vector<Planted>& plantings()
{
    // The dangling link points at /etc/created, so an open that followed it while creating a file
    // would make that file appear. The check after each operation looks for it.
    static const std::vector<Planted> all = {
        {"a link to a file of root's",
         [](const std::string& at) { ::symlink("/etc/victim", at.c_str()); }},
        {"a dangling link", [](const std::string& at) { ::symlink("/etc/created", at.c_str()); }},
        {"a hard link to a file of root's",
         [](const std::string& at) { ::link(victim_in_tmp, at.c_str()); }},
        {"a FIFO", [](const std::string& at) { ::mkfifo(at.c_str(), 0666); }},
        {"a socket", [](const std::string& at) { unix_socket::listen(at); }},
        {"an empty folder", [](const std::string& at) { ::mkdir(at.c_str(), 0777); }},
        {"a folder with a file in it",
         [](const std::string& at) {
             ::mkdir(at.c_str(), 0777);
             // This content shows later whether the folder was moved away whole or emptied.
             host::write(at + "/inside", "kept\n");
         }},
        {"a group-writable file",
         [](const std::string& at) {
             // The mode is set in a separate step, since the umask could take write bits from a
             // new file but does not affect chmod.
             host::write(at, "planted\n");
             ::chmod(at.c_str(), 0664);
         }},
        {"a world-writable file",
         [](const std::string& at) {
             host::write(at, "planted\n");
             ::chmod(at.c_str(), 0666);
         }},
    };
    return all;
}

// Lays out the two files that a write through a planted link would reach. The mode is fixed at 644
// so that a later change to it can be noticed.
void plant_victims()
{
    host::write("/etc/victim", "kept\n");
    host::write(victim_in_tmp, "kept\n");
    ::chmod(victim_in_tmp, 0644);
}

void expect_nothing_outside_changed(const char* planted)
{
    EXPECT_EQ(host::read("/etc/victim"), "kept\n") << planted;
    EXPECT_FALSE(files::exists("/etc/created")) << planted;
    // Read as any file, which it is, whatever other names it has.
    EXPECT_EQ(host::run(std::string("cat ") + victim_in_tmp).out, "kept\n") << planted;
    // A hard link shares the mode as well as the content, so a chmod on the planted name would
    // show here even if nothing was written.
    EXPECT_EQ(host::run(std::string("stat -c %a ") + victim_in_tmp).out, "644\n") << planted;
}

std::string mode_of(const std::string& path)
{
    // Prints type, octal mode and number of hard links, so "regular file,644,1" also says that no
    // second name shares the file. Without -L, stat describes a link itself and not its target.
    // The output ends in a newline, which the expected texts carry too.
    return host::run("stat -c %F,%a,%h " + path).out;
}

// The names in /tmp that something planted at `path` was set aside to.
std::vector<std::string> set_aside(const std::string& path)
{
    std::vector<std::string> names;
    // For /tmp/kry.log the prefix is "moved-aside.kry.log."; whatever follows that last dot is
    // left open.
    const std::string prefix = "moved-aside." + path.substr(path.rfind('/') + 1) + ".";
    for (const std::string& name : files::list("/tmp"))
        if (name.starts_with(prefix))
            names.push_back("/tmp/" + name);
    return names;
}

// Each kind of name in /tmp, made the way the programs make it.
struct Made {
    const char* what;
    const char* path;
    // Reports success; the test then looks at the path itself to see what was made.
    std::function<bool(const std::string&)> make;
    // The expected output of mode_of, newline included. An empty file has a type text of its own,
    // which is why the marker and the lock differ from the other two.
    const char* mode;
};

TEST(Files, WhatWasPlantedAtANameIsSetAsideAndTheNameMadeAnew)
{
    const host::FastClock clock;
    catch_stop_signals();
    const Made made[] = {
        {"a data file", "/tmp/yvk-data.txt",
         [](const std::string& path) { return files::replace(path, "data\n"); },
         "regular file,644,1\n"},
        {"a marker", "/tmp/yvkdata.done", files::touch, "regular empty file,644,1\n"},
        {"a lock", "/tmp/qvrlock",
         [&clock](const std::string& path) {
             // Only a lock of root's is waited for: nothing planted holds the waiter up.
             const auto start = clock.elapsed();
             // The clock must not have moved at all, so even a short wait on a planted lock fails
             // the case, although the limit would allow 5s.
             return files::wait_unlocked(path, 5s) && clock.elapsed() == start &&
                    files::touch(path);
         },
         "regular empty file,644,1\n"},
        {"a log", "/tmp/kry.log",
         [](const std::string& path) { return files::append_log(path, "line\n"); },
         "regular file,644,1\n"},
    };
    plant_victims();
    for (const Made& name : made) {
        // Each of the four names meets each of the nine plantings, 36 rounds in all, and a round
        // has to leave /tmp as it found it.
        for (const Planted& planted : plantings()) {
            const std::string path = name.path;
            planted.plant(path);
            const std::string what = std::string(planted.what) + " at " + name.what;
            EXPECT_FALSE(files::owned_by_root(path)) << what;
            // Comes before the name is made anew, so it is the planted thing that has to be
            // refused. For the FIFO it must also return without waiting for a writer.
            EXPECT_EQ(files::read(path), std::nullopt) << what;

            EXPECT_TRUE(name.make(path)) << what;
            EXPECT_EQ(mode_of(path), name.mode) << what;
            EXPECT_TRUE(files::owned_by_root(path)) << what;
            expect_nothing_outside_changed(what.c_str());
            // Set aside as it was, or replaced by the file: not entered, nor followed.
            const std::vector<std::string> aside = set_aside(path);
            // A rename can put a file over a link or another file but not over a folder, so having
            // nothing set aside is fine for some plantings.
            EXPECT_LE(aside.size(), 1u) << what;
            // Matches only "a folder with a file in it"; "an empty folder" begins differently and
            // holds nothing to read back.
            if (std::string_view(planted.what).starts_with("a folder")) {
                // The size is tested first because aside[0] must not be touched on an empty list;
                // a folder that was not set aside then shows up as "" against "kept\n".
                EXPECT_EQ(aside.size() == 1 ? host::read(aside[0] + "/inside") : "", "kept\n")
                    << what;
            }
            // Names left here would be counted again when the next planting uses the same path.
            for (const std::string& moved : aside)
                host::remove(moved);
            host::remove(path);
        }
    }

    // A marker of root's is left as it is: markers are never written to.
    host::write("/tmp/kept.done", "as it was");
    EXPECT_TRUE(files::touch("/tmp/kept.done"));
    EXPECT_EQ(host::read("/tmp/kept.done"), "as it was");
    // A log goes on.
    EXPECT_TRUE(files::append_log("/tmp/real.debug", "one\n"));
    EXPECT_TRUE(files::append_log("/tmp/real.debug", "two\n"));
    EXPECT_EQ(host::read("/tmp/real.debug"), "one\ntwo\n");
}

TEST(Files, AFifoThatSomeoneReadsReceivesNoLog)
{
    ::mkfifo("/tmp/read.debug", 0666);
    // With a reader present, even a non-blocking open of the FIFO for writing succeeds, so a
    // successful open does not prove that the log is a file.
    const pid_t reader = host::spawn("sh -c 'cat /tmp/read.debug >/tmp/heard'");
    host::run("sleep 0.2");
    EXPECT_TRUE(files::append_log("/tmp/read.debug", "line\n"));
    // cat is still waiting for a writer that never came, so it has to be killed.
    host::stop(reader, SIGKILL);
    EXPECT_EQ(host::read("/tmp/heard"), "");
    // The name now belongs to a regular file that holds the line.
    EXPECT_EQ(host::read("/tmp/read.debug"), "line\n");
}

TEST(Files, AFifoPlantedAtADataFileIsNoFileAndHoldsTheReaderUpNever)
{
    // Without a writer its open would wait for one; with a writer that writes nothing, its read.
    ::mkfifo("/tmp/listing.txt", 0666);
    EXPECT_EQ(files::read("/tmp/listing.txt"), std::nullopt);
    // The shell opens the FIFO before it starts sleep, and sleep then keeps it open without
    // writing.
    const pid_t writer = host::spawn("sleep 1000 > /tmp/listing.txt");
    host::run("sleep 0.2");
    EXPECT_EQ(files::read("/tmp/listing.txt"), std::nullopt);
    host::stop(writer, SIGKILL);
    // The FIFO has to go first, or the write below would open the pipe instead of making a regular
    // file.
    host::run("rm -f /tmp/listing.txt");

    host::write("/tmp/listing.txt", "a listing\n");
    EXPECT_EQ(files::read("/tmp/listing.txt"), "a listing\n");
}

// Whoever planted a link in /tmp chose what it points at: a listing that would tell of a failed
// disk, say. Elsewhere only root can make links, and they are followed.
TEST(Files, WhatIsReadInTmpIsNoLink)
{
    host::write("/etc/planted", "a failed disk\n");
    ::symlink("/etc/planted", "/tmp/listing.txt");
    EXPECT_EQ(files::read("/tmp/listing.txt"), std::nullopt);
    // take refuses the link just as read does, but still uses up the name. Only the link
    // disappears; its target keeps its content.
    EXPECT_EQ(files::take("/tmp/listing.txt"), std::nullopt);
    EXPECT_FALSE(files::exists("/tmp/listing.txt"));
    EXPECT_EQ(host::read("/etc/planted"), "a failed disk\n");

    ::symlink("/etc/planted", "/etc/linked");
    EXPECT_EQ(files::read("/etc/linked"), "a failed disk\n");
}

TEST(Files, ALockIsHeldOnlyForAWhile)
{
    const host::FastClock clock;
    catch_stop_signals();
    // Without a lock file there is nothing to wait for, and the call succeeds.
    EXPECT_TRUE(files::wait_unlocked("/tmp/lock", 5s));

    // Left behind by a holder that died: waited for, then taken for stale.
    host::write("/tmp/lock", "");
    const auto start = clock.elapsed();
    EXPECT_TRUE(files::wait_unlocked("/tmp/lock", 5s));
    // The holder never lets go, so the full 5s must pass before the lock is given up; the bound of
    // 8s leaves room for overshoot.
    EXPECT_GE(clock.elapsed() - start, 5s);
    EXPECT_LT(clock.elapsed() - start, 8s);
    EXPECT_FALSE(files::exists("/tmp/lock"));
}

TEST(Socket, AListenerTakesTheStalePathOrNamesTheCallThatFailed)
{
    const std::string path = "/tmp/listener";
    // An existing file at the path would make a plain bind fail with EADDRINUSE, so listen has to
    // clear it away first.
    ASSERT_TRUE(files::touch(path));
    const unix_socket::Listener listener = unix_socket::listen(path);
    ASSERT_TRUE(listener.socket);
    const Fd peer = unix_socket::create();
    EXPECT_TRUE(unix_socket::connect(peer, path));
    // The connection is already queued by the connect above, so accept has no need to wait.
    EXPECT_TRUE(unix_socket::accept(listener.socket));

    const unix_socket::Listener homeless = unix_socket::listen("/tmp/no-such-folder/listener");
    EXPECT_FALSE(homeless.socket);
    EXPECT_STREQ(homeless.failed_call, "bind");
    // The cause must still be in errno after listen has returned and the checks above have run.
    EXPECT_EQ(errno, ENOENT);
}

TEST(Syslog, MessagesAreDataOfAtMost511Characters)
{
    yvk_syslog("%s", std::string(600, 'x').c_str());
    // A message passed on as a format a second time would take its "%s" for a conversion with no
    // argument behind it.
    kry_syslog("%s", "100%s");
    // The tag tells the two loggers apart, and the first line must end right after 511 of the 600
    // characters.
    EXPECT_THAT(host::syslog(), ContainsRegex("user.info yvkd\\[[0-9]+\\]: x{511}\n"
                                              "user.info yvkd-kry\\[[0-9]+\\]: 100%s\n"));
}

TEST(OsType, FollowsTheKernelsNameAndRelease)
{
    // 5.0 and 5.1 have values of their own and 5.5 falls under later_5, while 7.0.0 is "other"
    // just like Linux. The classic flag is set only for the release that carries the ESX suffix.
    const struct {
        const char* system;
        const char* release;
        bool classic;
        EsxiRelease expected;
    } cases[] = {
        {"VMkernel", "5.0.0", false, EsxiRelease::v5_0},
        {"VMkernel", "5.1.0", false, EsxiRelease::v5_1},
        {"VMkernel", "5.5.0", false, EsxiRelease::later_5},
        {"VMkernel", "6.5.0", false, EsxiRelease::v6},
        {"VMkernel", "7.0.0", false, EsxiRelease::other},
        {"VMkernel", "2.6.18-ESX", true, EsxiRelease::other},
        {"Linux", "6.1.0", false, EsxiRelease::other},
    };
    for (const auto& test : cases) {
        const OsType type = classify_os(test.system, test.release);
        EXPECT_EQ(type.isVMwareClassic, test.classic) << test.release;
        // Despite its name, this field holds one of several releases and not a yes or no.
        EXPECT_EQ(type.isVMwareESXi_5, test.expected) << test.release;
    }
}

TEST(Files, AReplacedFileIsOldOrNewAndWholeForAReader)
{
    const std::string path = "/tmp/replaced.txt";
    ASSERT_TRUE(files::write(path, "old and whole"));
    // Opened before the replacement, so the descriptor stays with the old file while the name
    // moves on to the new one.
    const Fd reader = Fd::open(path, O_RDONLY);
    ASSERT_TRUE(files::replace(path, "new"));
    char seen[32]{};
    // 13 is the length of "old and whole"; the buffer starts out zeroed, so the text is terminated
    // for the comparison below.
    EXPECT_EQ(::read(reader.get(), seen, sizeof seen), 13);
    EXPECT_STREQ(seen, "old and whole");
    EXPECT_EQ(files::read(path), "new");

    // The draft's name was nobody's to guess, and it leaves nothing beside the file.
    EXPECT_THAT(files::list("/tmp"), ElementsAre("replaced.txt"));
    EXPECT_EQ(mode_of(path), "regular file,644,1\n");
    // The third argument is the mode of the new file; without it the result is 644, as above.
    EXPECT_TRUE(files::replace("/tmp/private.txt", "secret", 0600));
    EXPECT_EQ(mode_of("/tmp/private.txt"), "regular file,600,1\n");

    // One that its writer left when it was killed goes with the data files at the next start.
    const files::Draft left("/tmp/yvk-listing.txt");
    // With FNM_PATHNAME the star does not match a slash, so the draft must lie in /tmp itself,
    // beside its file, and carry a name that fits the pattern. A match returns 0.
    EXPECT_EQ(::fnmatch("/tmp/yvk*.txt", left.name().c_str(), FNM_PATHNAME), 0) << left.name();
}

TEST(Shell, AListingGoesWholeToItsFileAndThroughNoLink)
{
    plant_victims();
    ::symlink("/etc/victim", "/tmp/listing.txt");
    EXPECT_EQ(list_whole("echo one; echo two", "/tmp/listing.txt"), 0);
    EXPECT_EQ(host::read("/tmp/listing.txt"), "one\ntwo\n");
    expect_nothing_outside_changed("a link");

    // A command that fails leaves the last whole listing, unless what it printed is wanted.
    EXPECT_EQ(list_whole("echo part; exit 1", "/tmp/listing.txt"), 1 << 8);
    EXPECT_EQ(host::read("/tmp/listing.txt"), "one\ntwo\n");
    // write_listing puts the output in place even when the command fails, where list_whole keeps
    // the old file. Both hand back the wait status, here 256.
    EXPECT_EQ(write_listing("echo part; exit 1", "/tmp/listing.txt"), 1 << 8);
    EXPECT_EQ(host::read("/tmp/listing.txt"), "part\n");

    // Several commands make one listing, which appears only when it is put in place.
    {
        files::Draft listing("/tmp/listing.txt");
        // Only standard output is collected: "error" goes to standard error and must be missing
        // from the finished listing.
        EXPECT_EQ(list_into(listing, "echo first; echo error >&2"), 0);
        EXPECT_EQ(list_into(listing, "echo second"), 0);
        EXPECT_EQ(host::read("/tmp/listing.txt"), "part\n");
        EXPECT_TRUE(listing.put_in_place());
    }
    EXPECT_EQ(host::read("/tmp/listing.txt"), "first\nsecond\n");
    // No draft is left over; victim.dat is there because plant_victims made it.
    EXPECT_THAT(files::list("/tmp"), ElementsAre("listing.txt", "victim.dat"));
}

} // namespace

TEST(Shell, AListingTakesThePlaceOfTheLastWholeOneOnlyWhenItIsWholeAndHeaded)
{
    constexpr const char* file = "/tmp/listing.txt";
    struct Case {
        const char* what;
        const char* command;
        // Stands for two results that must agree: whether list_whole returns 0 and whether the
        // file's content changes.
        bool replaces;
    };
    const Case cases[] = {
        {"rows", "echo 'Name  Loaded'; echo one", true},
        {"a failure", "echo 'Name  Loaded'; echo part; exit 1", false},
        {"a complaint with success", "echo 'Connection to the host daemon was lost'", false},
        {"nothing with success", "true", false},
        {"a heading without rows", "echo 'Name  Loaded'", true},
    };
    host::write(file, "Name  Loaded\nlast\n");
    for (const Case& listing : cases) {
        // Read anew in each round, because a case that replaces the listing changes what the next
        // one has to preserve.
        const std::string before = host::read(file);
        // With "Name" as the required heading, an exit status of 0 is not enough: the complaint
        // and the empty output are refused too, and the call then returns something other than 0.
        const int status = list_whole(listing.command, file, "Name");
        EXPECT_EQ(status == 0, listing.replaces) << listing.what;
        EXPECT_EQ(host::read(file) != before, listing.replaces) << listing.what;
    }
    EXPECT_EQ(host::read(file), "Name  Loaded\n");

    // A full file system: what the command printed could not all be written.
    host::run("cat /dev/zero >/tmp/filler");
    // The filler takes up all the space, so the new listing cannot be stored. The failure must be
    // reported and the last listing must outlive it.
    EXPECT_NE(list_whole("echo 'Name  Loaded'; echo one", file, "Name"), 0);
    EXPECT_EQ(host::read(file), "Name  Loaded\n");
    host::run("rm /tmp/filler");
    // The same command succeeds once there is room again, so the failed attempt left nothing in
    // the way.
    EXPECT_EQ(list_whole("echo 'Name  Loaded'; echo one", file, "Name"), 0);
    EXPECT_EQ(host::read(file), "Name  Loaded\none\n");
    EXPECT_THAT(files::list("/tmp"), ElementsAre("listing.txt"));

    const Fd full = Fd::open("/dev/full", O_WRONLY);
    // Writes to /dev/full fail as on a full disk. The expected -1 is not the echo's own exit
    // status, which would arrive shifted into the high byte.
    EXPECT_EQ(yvk_systemCmd("echo lost", full.get()), -1);
}

TEST(Shell, ACommandThatHangsIsEndedWithItsGroupAtTheLimitAndFails)
{
    const host::FastClock clock;
    catch_stop_signals();
    // The counter may already have risen, so the checks below compare with this starting value.
    const std::size_t cut_short = commands_cut_short();
    EXPECT_EQ(yvk_systemCmd("sleep 900 & sleep 900; echo late >/tmp/late"), -1);
    EXPECT_GE(clock.elapsed(), command_limit);
    EXPECT_LT(clock.elapsed(), command_limit + 5s);
    EXPECT_THAT(host::pids("sleep"), testing::IsEmpty());
    EXPECT_EQ(commands_cut_short(), cut_short + 1);

    // Its output is not whole; and one that has left a process behind with its output ends too.
    host::write("/tmp/listing.txt", "WID\nlast\n");
    const auto start = clock.elapsed();
    EXPECT_EQ(list_whole("echo WID; sleep 900", "/tmp/listing.txt", "WID"), -1);
    // The shell itself exits at once here, but the background sleep still holds the output open,
    // so the command runs into the limit all the same.
    EXPECT_EQ(list_whole("echo WID; sleep 900 &", "/tmp/listing.txt", "WID"), -1);
    // Two commands may each use up the whole limit, hence twice its length plus some slack.
    EXPECT_LT(clock.elapsed() - start, 2 * command_limit + 5s);
    EXPECT_EQ(host::read("/tmp/listing.txt"), "WID\nlast\n");
    EXPECT_THAT(host::pids("sleep"), testing::IsEmpty());
    // One command above and two listings here reached the limit: 1 + 2 = 3.
    EXPECT_EQ(commands_cut_short(), cut_short + 3);

    // A stop request still ends the wait at once.
    host::spawn("sh -c 'sleep 1; kill -TERM " + std::to_string(::getpid()) + "'");
    const auto stopped = clock.elapsed();
    EXPECT_EQ(yvk_systemCmd("sleep 900"), -1);
    EXPECT_LT(clock.elapsed() - stopped, 5s);
    EXPECT_EQ(yvk_running, 0);
    // A wait ended by a stop signal is not counted as cut short, so the number stays at 3.
    EXPECT_EQ(commands_cut_short(), cut_short + 3);
    EXPECT_FALSE(files::exists("/tmp/late"));
}
