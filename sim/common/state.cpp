#include "sim/common/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

bool write_file(const std::string& path, int flags, std::string_view content)
{
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (file < 0)
        return false;
    const bool written = ::write(file, content.data(), content.size()) == std::ssize(content);
    ::close(file);
    return written;
}

} // namespace

State::State(std::string path)
    : path_(std::move(path)), lines_(split(read_file(path_).value_or(""), '\n'))
{
}

std::size_t State::find(std::string_view key) const
{
    const auto has_key = [key](std::string_view line) {
        return line.substr(0, line.find_first_of(" \t")) == key;
    };
    return std::ranges::find_if(lines_, has_key) - lines_.begin();
}

bool State::has(std::string_view key) const
{
    return find(key) < lines_.size();
}

std::string State::text(std::string_view key) const
{
    if (!has(key))
        return "";
    const std::string& line = lines_[find(key)];
    return line.substr(std::min(line.find_first_not_of(" \t", key.size()), line.size()));
}

long long State::number(std::string_view key, long long fallback) const
{
    const std::string value = text(key);
    if (value.empty())
        return fallback;
    // Unsigned, so that all 64 bits can be given; a minus sign works all the same.
    return std::strtoull(value.c_str(), nullptr, value.starts_with("0x") ? 16 : 10);
}

bool State::set(std::string_view key, std::string_view value)
{
    const std::size_t position = find(key);
    lines_.resize(std::max(lines_.size(), position + 1));
    lines_[position] = std::string(key).append(" ").append(value);

    std::string content;
    for (const std::string& line : lines_)
        content.append(line).append("\n");
    return replace_file(path_, content);
}

bool State::count_down(std::string_view key)
{
    const long long count = number(key);
    if (count > 0)
        set(key, std::to_string(count - 1));
    return count != 0;
}

std::optional<std::string> read_file(const std::string& path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;

    std::string content;
    std::array<char, 4096> block;
    for (ssize_t count = 0; (count = ::read(file, block.data(), block.size())) > 0;)
        content.append(block.data(), count);
    ::close(file);
    return content;
}

bool replace_file(const std::string& path, std::string_view content)
{
    const std::string draft = path + "~" + std::to_string(::getpid());
    return write_file(draft, O_TRUNC, content) && std::rename(draft.c_str(), path.c_str()) == 0;
}

void append_line(const std::string& path, std::string line)
{
    line += '\n';
    write_file(path, O_APPEND, line);
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, text.find(separator));
        if (!piece.empty())
            pieces.emplace_back(piece);
        text.remove_prefix(std::min(piece.size() + 1, text.size()));
    }
    return pieces;
}

} // namespace sim
