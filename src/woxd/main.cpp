// woxd: the bridge between yvkd and the management processor.

#include "common/util/files.h"
#include "common/util/process.h"
#include "woxd/forward.h"
#include "woxd/log.h"
#include "woxd/mode.h"
#include "woxd/reverse/parent.h"
#include "woxd/reverse/start.h"
#include "woxd/stop_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* socket_directory = "/var/agentx";

// On some hosts the name is a link into a RAM disk that is empty after a boot.
void make_socket_directory()
{
    if (files::exists(socket_directory))
        return;
    std::array<char, PATH_MAX> target{};
    if (::readlink(socket_directory, target.data(), target.size() - 1) <= 0)
        ::mkdir(socket_directory, S_IRWXU);
    else if (target.front() == '/')
        ::mkdir(target.data(), S_IRWXU);
    else
        ::mkdir((std::string("/var/") + target.data()).c_str(), S_IRWXU);
}

// The complaint about a step of the detach.
auto failure_of(const char* step)
{
    return [step] { woxlog(LOG_ERR, "%s failed (errno %d) in woxd()\n", step, errno); };
}

// Runs `daemon` in a grandchild without terminal; returns whether the first child came to be.
bool detach(const std::function<void()>& daemon)
{
    const pid_t child = fork_session([&daemon] {
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            woxlog(LOG_ERR, "second fork failed (errno %d) in woxd\n", errno);
        if (grandchild != 0)
            return;

        require(::chdir("/") == 0, failure_of("chdir to '/'"));
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            ::close(stream);
        const int nowhere = ::open("/dev/null", O_RDWR);
        require(::dup(nowhere) >= 0, failure_of("dupe of stdin to stdout"));
        require(::dup(nowhere) >= 0, failure_of("dupe of stdin to stderr"));
        daemon();
    });
    if (child < 0)
        woxlog(LOG_ERR, "first fork failed (errno %d) in woxd\n", errno);
    return child >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    restrict_new_modes();
    init_debug_mode();
    close_inherited_descriptors();
    debuglog("woxd Top of main\n");

    ReverseStart reverse;
    for (int option = 0; (option = ::getopt(argc, argv, "DRCE")) != -1;) {
        switch (option) {
        case 'C':
            return show_reverse_mode();
        case 'D':
            return disable_reverse_mode();
        case 'E':
            if (!reverse.enable())
                return reverse.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
            break;
        case 'R':
            if (!reverse.prepare())
                return reverse.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
            break;
        default:
            break; // getopt has complained
        }
    }

    make_socket_directory();
    if (!reverse.chosen())
        return detach(woxd_forward) ? EXIT_SUCCESS : EXIT_FAILURE;
    // Held from before the detach, so that the instance is found as soon as this command has
    // answered. Its processes share it.
    Fd instance = reverse.take_instance_lock();
    if (!detach([&] { woxd_reverse(reverse.agent(), std::move(instance)); }))
        return EXIT_FAILURE;
    std::puts("WOX Reverse Mode is Enabled.");
    std::puts("Starting WOX Reverse Proxy Service...");
    return EXIT_SUCCESS;
}
