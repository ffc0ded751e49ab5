#include "common/util/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr std::string_view white_space = " \t\n\v\f\r";
constexpr auto npos = std::string_view::npos;

} // namespace

namespace text {

std::string format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = vformat(format, arguments);
    va_end(arguments);
    return result;
}

std::string vformat(const char* format, va_list arguments)
{
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    std::string result(std::max(length, 0), '\0');
    std::vsnprintf(result.data(), result.size() + 1, format, arguments);
    return result;
}

std::string cut(std::string_view text, std::size_t length)
{
    return std::string(text.substr(0, length));
}

std::string hex(std::span<const std::uint8_t> octets)
{
    std::string digits;
    for (const std::uint8_t octet : octets)
        digits += format("%02x", octet);
    return digits;
}

bool contains(std::string_view text, std::string_view piece)
{
    return text.find(piece) != npos;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> pieces)
{
    return std::ranges::any_of(pieces, [&](auto piece) { return contains(text, piece); });
}

bool contains_ignoring_case(std::string_view text, std::string_view piece)
{
    const auto same = [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    };
    return piece.empty() ||
           std::search(text.begin(), text.end(), piece.begin(), piece.end(), same) != text.end();
}

std::string_view trim_left(std::string_view text)
{
    return from(text, text.find_first_not_of(white_space));
}

std::string_view trim_right(std::string_view text)
{
    return text.substr(0, text.find_last_not_of(white_space) + 1);
}

std::string_view trim(std::string_view text)
{
    return trim_left(trim_right(text));
}

std::string_view from(std::string_view text, std::size_t column)
{
    return text.substr(std::min(column, text.size()));
}

std::string_view after(std::string_view text, std::string_view mark)
{
    return from(from(text, text.find(mark)), mark.size());
}

std::string_view before(std::string_view text, std::string_view mark)
{
    return text.substr(0, text.find(mark));
}

std::optional<std::string_view> between(std::string_view text, std::string_view open,
                                        std::string_view close)
{
    const std::string_view rest = after(text, open);
    if (!contains(rest, close))
        return std::nullopt;
    return before(rest, close);
}

std::string_view field(std::string_view line, std::string_view label)
{
    return take(line, label) ? trim(line) : "";
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (std::size_t end; (end = text.find(separator)) != npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    for (auto next = take_word(text); !next.empty(); next = take_word(text))
        result.push_back(next);
    return result;
}

std::string_view word(std::string_view text, std::size_t position)
{
    for (; position > 0; --position)
        take_word(text);
    return take_word(text);
}

bool take(std::string_view& text, std::string_view literal)
{
    const std::string_view rest = trim_left(text);
    if (!rest.starts_with(literal))
        return false;
    text = rest.substr(literal.size());
    return true;
}

std::string_view take_word(std::string_view& text)
{
    text = trim_left(text);
    const std::string_view first = text.substr(0, text.find_first_of(white_space));
    text.remove_prefix(first.size());
    return first;
}

std::optional<std::string_view> Lines::next()
{
    if (rest_.empty())
        return std::nullopt;
    std::string_view first = before(rest_, "\n");
    rest_ = from(rest_, first.size() + 1);
    if (first.ends_with('\r'))
        first.remove_suffix(1);
    return first;
}

std::optional<std::string_view> Lines::find(std::string_view piece)
{
    while (const auto candidate = next())
        if (contains(*candidate, piece))
            return candidate;
    return std::nullopt;
}

void Lines::skip(std::size_t count)
{
    while (count > 0 && next())
        --count;
}

std::vector<std::string_view> lines(std::string_view listing, std::size_t heading)
{
    Lines reader(listing);
    reader.skip(heading);
    std::vector<std::string_view> result;
    while (const auto line = reader.next())
        result.push_back(*line);
    return result;
}

} // namespace text

std::string getStr(std::string_view str, std::size_t len)
{
    const std::string_view head = str.substr(0, len);
    const auto end = std::ranges::find_if(head, [](unsigned char c) { return !std::isalnum(c); });
    return end == head.end() ? std::string(str) : std::string(head.begin(), end);
}

std::string cleanStr(std::string_view str)
{
    while (str.size() > 1 && (str.back() < '!' || str.back() > '}'))
        str.remove_suffix(1);
    return std::string(str);
}
