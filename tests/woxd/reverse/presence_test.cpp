#include "woxd/presence.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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
    Fd lock = presence::hold(name);
    presence::let_go(lock);
    EXPECT_TRUE(every_look_sees(false));

    // One that claims while the others look waits for them, and is then seen by all.
    ASSERT_TRUE(presence::claim(name, lock));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(presence::claim(name, lock));
    const pid_t holder = ::fork();
    if (holder == 0) { // holds it on for its parent, which lets go of its own descriptor
        ::pause();
        std::_Exit(EXIT_SUCCESS);
    }
    lock.reset();
    EXPECT_TRUE(every_look_sees(true));

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(presence::held(name));
}

} // namespace
