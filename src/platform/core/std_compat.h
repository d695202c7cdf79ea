#pragma once
/// What C++20 gives that libc++ 14 (emscripten 3.1.6's standard library) lacks: `std::bit_cast` and
/// `std::from_chars`/`std::to_chars` for floating-point numbers. Where the standard library has them
/// (GCC's libstdc++, the desktop build) these are the standard functions themselves; elsewhere a
/// fallback on the C library gives the same results (see docs/web.md).
#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace sinkhole {

template <class To, class From> To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 11)
inline constexpr bool kStdFloatCharconv = true;
#else
inline constexpr bool kStdFloatCharconv = false;
#endif

namespace detail {
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, float value);
} // namespace detail

/// std::from_chars: whole numbers as the standard library reads them, floating point in plain or
/// scientific decimal notation (no leading '+' or space; inf and nan), the locale never mattering.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T> && !kStdFloatCharconv)
        return detail::FloatFromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

/// std::to_chars without a format: the shortest text that reads back to the same value.
template <class T> std::to_chars_result ToChars(char* first, char* last, T value) {
    if constexpr (std::is_floating_point_v<T> && !kStdFloatCharconv)
        return detail::FloatToChars(first, last, value);
    else
        return std::to_chars(first, last, value);
}

} // namespace sinkhole
