// What "simctl mp" and the tests can ask for. A file offers a command by defining one of these.
#pragma once

#include <string>
#include <vector>

namespace sim {

using Words = std::vector<std::string>;

struct Command {
    // Returns its complaint; empty when all is well.
    using Function = std::string(const Words& arguments);

    // The synopsis is the name and one word for each argument.
    Command(const char* synopsis, const char* help, Function* function);
};

} // namespace sim
