// Stands in for the command that it is called as: prints the file in /sim/listings that is named
// after the command line, or runs it when it is executable. Of a path only the last name counts.
// The NIC list shows the links of the ports as they are.
//
// The host runs some hundreds of these an hour, so it is a program rather than a script: one start
// of a process each instead of two.
#include "sim/common/nic.h"
#include "sim/common/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

bool write_all(int to, std::string_view data)
{
    for (std::size_t written = 0; written < data.size();) {
        const ssize_t now = ::write(to, data.data() + written, data.size() - written);
        if (now < 0 && errno != EINTR)
            return false;
        written += std::max<ssize_t>(now, 0);
    }
    return true;
}

bool copy(int from, int to)
{
    std::array<char, 65536> block;
    for (ssize_t count = 0; (count = ::read(from, block.data(), block.size())) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || !write_all(to, {block.data(), static_cast<std::size_t>(count)}))
            return false;
    }
    return true;
}

// The host's NIC list shows each port's link as the port's file has it, so that a cable pulled or
// put in shows there as well. Lines of no port, and ports without a file, stay as they are written.
std::string with_links(std::string listing)
{
    const std::size_t column = listing.substr(0, listing.find('\n')).find("Link Status");
    if (column == std::string::npos)
        return listing;
    std::string shown;
    for (std::size_t start = 0; start < listing.size();) {
        const std::size_t end = std::min(listing.find('\n', start), listing.size());
        std::string line = listing.substr(start, end - start);
        const std::string name = line.substr(0, line.find(' '));
        const sim::Nic nic(name);
        if (name.starts_with("vmnic") && nic.has("link") && column < line.size() &&
            line[column] != ' ') {
            const std::string link = nic.link_up() ? "Up" : "Down";
            const std::size_t word_end = std::min(line.find(' ', column), line.size());
            const std::size_t next = std::min(line.find_first_not_of(' ', word_end), line.size());
            // The columns after it stay where they are.
            const std::size_t room = next - column;
            const std::size_t blanks =
                next == line.size() ? 0
                                    : std::max<std::size_t>(1, room - std::min(room, link.size()));
            line.replace(column, next - column, link + std::string(blanks, ' '));
        }
        shown += line;
        if (end < listing.size())
            shown += '\n';
        start = end + 1;
    }
    return shown;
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
    } else if (name == "localcli_network_nic_list") {
        if (const auto content = sim::read_file(listing);
            content && write_all(STDOUT_FILENO, with_links(*content)))
            return 0;
    } else if (const int file = ::open(listing.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        if (copy(file, STDOUT_FILENO))
            return 0;
    }
    std::fprintf(stderr, "%s: %s: %s\n", command.c_str(), listing.c_str(), std::strerror(errno));
    return 1;
}
