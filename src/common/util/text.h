// Taking texts apart: lines, words, labels and numbers, as the host's listings print them.
// Results are views into the argument; whatever is not there comes back empty.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

[[gnu::format(printf, 1, 2)]] std::string format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* format, va_list arguments);

// At most `length` characters: the width of a field.
std::string cut(std::string_view text, std::size_t length);

// Two lower-case digits for each octet.
std::string hex(std::span<const std::uint8_t> octets);

bool contains(std::string_view text, std::string_view piece);
bool contains_any(std::string_view text, std::initializer_list<std::string_view> pieces);
bool contains_ignoring_case(std::string_view text, std::string_view piece);

std::string_view trim_left(std::string_view text);
std::string_view trim_right(std::string_view text);
std::string_view trim(std::string_view text);

// The text from `column` on.
std::string_view from(std::string_view text, std::size_t column);
// What follows the first `mark`.
std::string_view after(std::string_view text, std::string_view mark);
// What precedes the first `mark`; all of the text when there is none.
std::string_view before(std::string_view text, std::string_view mark);
// What stands between the first `open` and the next `close`.
std::optional<std::string_view> between(std::string_view text, std::string_view open,
                                        std::string_view close);
// The value of a line "   Label: value" that begins with `label`, without surrounding blanks.
std::string_view field(std::string_view line, std::string_view label);

// The pieces between the separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

// Words are separated by white space and counted from 0.
std::vector<std::string_view> words(std::string_view text);
std::string_view word(std::string_view text, std::size_t position = 0);

// The take functions pass over white space, then remove what they return from the front of `text`.
bool take(std::string_view& text, std::string_view literal);
std::string_view take_word(std::string_view& text);

// A number that does not fit T is no number. In base 16 it may begin with "0x".
template <std::integral T = int>
std::optional<T> take_number(std::string_view& text, int base = 10)
{
    std::string_view rest = trim_left(text);
    if (base == 16 && (rest.starts_with("0x") || rest.starts_with("0X")))
        rest.remove_prefix(2);
    else if (rest.starts_with('+'))
        rest.remove_prefix(1);

    T value{};
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error != std::errc{})
        return std::nullopt;
    text = rest.substr(end - rest.data());
    return value;
}

// The number that the text begins with, or 0.
template <std::integral T = int>
T number(std::string_view text, int base = 10)
{
    return take_number<T>(text, base).value_or(0);
}

// The number that is all of the text: no blank, no '+', no "0x".
template <std::integral T = int>
std::optional<T> whole_number(std::string_view text, int base = 10)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads a listing line by line. Lines come without their line end, be it LF or CR LF.
class Lines {
public:
    explicit Lines(std::string_view listing) : rest_(listing) {}
    explicit Lines(const char* listing) : rest_(listing) {}
    explicit Lines(std::string&&) = delete;

    std::optional<std::string_view> next();
    // The next line, or an empty one past the end: for listings that are read by position.
    std::string_view line() { return next().value_or(""); }
    // The next line that contains `piece`.
    std::optional<std::string_view> find(std::string_view piece);
    void skip(std::size_t count = 1);

private:
    std::string_view rest_;
};

// All lines of a listing but the `heading` first ones.
std::vector<std::string_view> lines(std::string_view listing, std::size_t heading = 0);

} // namespace text

// Cuts a blank-padded device string at its first character, among the first `len`, that is no
// letter or digit.
std::string getStr(std::string_view str, std::size_t len = std::string_view::npos);

// Removes trailing characters outside '!' to '}', but never the first character.
std::string cleanStr(std::string_view str);
