#include "common/util/files.h"

#include <gmock/gmock.h>
#include <sys/prctl.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);

    // The code under test writes to /tmp and /opt, and may call reboot.
    if (!files::exists("/sim/mp/control") && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "Tests run only in the stand-in host: use ctest, or sim/run -- %s\n",
                     argv[0]);
        return 1;
    }

    // Daemons that detach become our children, so that a test can learn their exit status.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    return RUN_ALL_TESTS();
}
