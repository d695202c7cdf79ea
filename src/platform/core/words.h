#pragma once
/// Reading line-based text files (input scripts, replays) word by word.
#include <string_view>

namespace sinkhole {

/// `s` without spaces, tabs and line ends at either end.
inline std::string_view TrimSpaces(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

/// Splits off the first word of `rest` (words are parted by spaces or tabs); `rest` keeps what follows,
/// trimmed. Empty when no word is left.
inline std::string_view NextWord(std::string_view& rest) {
    rest = TrimSpaces(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    const std::string_view word = rest.substr(0, end);
    rest = TrimSpaces(rest.substr(end));
    return word;
}

} // namespace sinkhole
