// The plain files under /sim that hold the state of the hardware.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A file of "key value" lines, as it was when this object was made. Lines that begin with '#' are
// comments. A missing file has no keys.
class State {
public:
    explicit State(std::string path);

    bool has(std::string_view key) const;
    // The rest of the key's line; empty when there is none.
    std::string text(std::string_view key) const;
    // In decimal or, after "0x", in hexadecimal.
    long long number(std::string_view key, long long fallback = 0) const;

    // Changes or adds the key in the file.
    bool set(std::string_view key, std::string_view value);
    // For faults that are to happen a number of times: true unless the count is 0. A positive count
    // goes down by one, a negative one stays.
    bool count_down(std::string_view key);

private:
    std::size_t find(std::string_view key) const;

    std::string path_;
    std::vector<std::string> lines_;
};

std::optional<std::string> read_file(const std::string& path);
// A reader sees the old content or the new, never a mixture.
bool replace_file(const std::string& path, std::string_view content);
void append_line(const std::string& path, std::string line);

// Empty pieces are left out.
std::vector<std::string> split(std::string_view text, char separator = ' ');

} // namespace sim
