// Stands in for the command that it is called as: prints the file in /sim/listings that is named
// after the command line, or runs it when it is executable. Of a path only the last name counts.
//
// The host runs some hundreds of these an hour, so it is a program rather than a script: one start
// of a process each instead of two.
#include "sim/common/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string_view last_name(std::string_view word)
{
    return word.substr(word.rfind('/') + 1);
}

bool copy(int from, int to)
{
    std::array<char, 65536> block;
    for (ssize_t count = 0; (count = ::read(from, block.data(), block.size())) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        for (ssize_t written = 0; written < count;) {
            const ssize_t now = ::write(to, block.data() + written, count - written);
            if (now < 0 && errno != EINTR)
                return false;
            written += std::max<ssize_t>(now, 0);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command(last_name(argv[0]));
    std::string line = command;
    std::string name = command;
    for (int i = 1; i < argc; ++i) {
        line.append(" ").append(argv[i]);
        name.append("_").append(last_name(argv[i]));
    }
    sim::append_line("/sim/commands.log", line);

    std::string listing = "/sim/listings/" + name;
    if (::access(listing.c_str(), X_OK) == 0) {
        argv[0] = listing.data();
        ::execv(listing.c_str(), argv);
    } else if (const int file = ::open(listing.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        if (copy(file, STDOUT_FILENO))
            return 0;
    }
    std::fprintf(stderr, "%s: %s: %s\n", command.c_str(), listing.c_str(), std::strerror(errno));
    return 1;
}
