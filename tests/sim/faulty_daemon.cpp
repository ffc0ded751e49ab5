// Detaches, and then commits the fault that its argument names.
#include <unistd.h>

#include <climits>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2 || ::daemon(0, 0) != 0)
        return 0;

    const std::string_view fault = argv[1];
    if (fault == "overrun")
        return std::vector<char>(argc).data()[argc];
    if (fault == "overflow")
        return INT_MAX - 1 + argc;
    for (int i = 0; i < 100; ++i) // a stale pointer on the stack could hide a single one
        new int(i);
    return 0;
}
