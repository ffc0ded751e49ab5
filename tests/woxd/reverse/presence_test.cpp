#include "woxd/presence.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

constexpr const char* name = "looked-at";

// Whether every one of many looks at the lock, in this process and in another that looks at the
// same time, sees what `held` says.
bool every_look_sees(bool held)
{
    constexpr int looks = 20000;
    const auto look = [held] {
        for (int i = 0; i < looks; ++i)
            if (presence::held(name) != held)
                return false;
        return true;
    };
    const pid_t other = ::fork();
    if (other == 0)
        std::_Exit(look() ? EXIT_SUCCESS : EXIT_FAILURE);
    const bool here = look();
    int status = 0;
    ::waitpid(other, &status, 0);
    return here && WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
}

// The instance's lock is looked at by every command, and two may well look at once.
TEST(Presence, LooksAtOnceDoNotTakeEachOtherForAHolder)
{
    Fd lock;
    ASSERT_EQ(presence::hold(name, lock, 0ms), presence::Outcome::taken);
    presence::let_go(lock);
    EXPECT_TRUE(every_look_sees(false));

    // One that claims while the others look waits for them, and is then seen by all.
    ASSERT_EQ(presence::claim(name, lock), presence::Outcome::taken);
    ASSERT_TRUE(lock);
    Fd second;
    EXPECT_EQ(presence::claim(name, second), presence::Outcome::busy);
    const pid_t holder = ::fork();
    if (holder == 0) { // holds it on for its parent, which lets go of its own descriptor
        ::pause();
        std::_Exit(EXIT_SUCCESS);
    }
    lock.reset();
    EXPECT_TRUE(every_look_sees(true));

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(presence::held(name), false);
}

// A wait for a lock that another holds ends; and where no lock can be made, nobody is taken for
// its holder, nor for having none.
TEST(Presence, AWaitEndsAndALockThatCannotBeMadeIsNoLock)
{
    Fd lock;
    ASSERT_EQ(presence::hold(name, lock, 0ms), presence::Outcome::taken);
    const pid_t other = ::fork();
    if (other == 0) {
        Fd mine;
        const auto outcome = presence::hold(name, mine, 200ms);
        std::_Exit(outcome == presence::Outcome::busy && !mine ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS);
    presence::let_go(lock);

    ASSERT_EQ(std::system("rm -rf /var/run/woxd && touch /var/run/woxd"), 0);
    EXPECT_EQ(presence::hold(name, lock, 0ms), presence::Outcome::unusable);
    EXPECT_EQ(presence::claim(name, lock), presence::Outcome::unusable);
    EXPECT_FALSE(lock);
    EXPECT_EQ(presence::held(name), std::nullopt);
    ::unlink("/var/run/woxd");
    EXPECT_EQ(presence::held(name), false);
}

} // namespace
