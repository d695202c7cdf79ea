#include "platform/core/std_compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sinkhole::detail {
namespace {

template <class T> T Strto(const char* text, char** end) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, end);
    else
        return std::strtod(text, end);
}

// The C library's strtod reads what from_chars reads (and a little more: leading space, a '+', hex),
// so those are refused first; the C locale is the program's (nothing here sets another).
template <class T> std::from_chars_result FromCharsC(const char* first, const char* last, T& value) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = T(0); // from_chars reads "0" and stops at the 'x'
        return {digits + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const T v = Strto<T>(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == T(0))) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
}

// The fewest significant digits (1 to 17) whose correctly rounded decimal reads back as `value`, as
// digits and a decimal exponent.
template <class T> int ShortestDigits(T value, std::string& digits, int& exponent) {
    constexpr int kMax = std::is_same_v<T, float> ? 9 : 17;
    char buffer[64];
    for (int precision = 1; precision <= kMax; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        if (Strto<T>(buffer, nullptr) == value || precision == kMax) {
            digits.clear();
            const char* p = buffer;
            for (; *p && *p != 'e'; ++p)
                if (*p >= '0' && *p <= '9') digits.push_back(*p);
            exponent = std::atoi(p + 1);
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
            return precision;
        }
    }
    return kMax;
}

// As std::to_chars(first, last, value): fixed or scientific, whichever is shorter (fixed on a tie),
// with the shortest digits that read back (a whole number in fixed notation exactly).
template <class T> std::to_chars_result ToCharsC(char* first, char* last, T value) {
    std::string out;
    if (std::signbit(value)) out.push_back('-');
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == T(0)) {
        out += "0";
    } else {
        std::string digits;
        int exponent = 0;
        ShortestDigits(std::fabs(value), digits, exponent);
        const int n = static_cast<int>(digits.size());
        std::string scientific = digits.substr(0, 1);
        if (n > 1) scientific += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        scientific += e;
        std::string fixed;
        if (exponent >= n - 1) {
            // A whole number in fixed notation is written exactly, as to_chars does (not the shortest
            // digits padded with zeros); printf's %.0f is exact.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            fixed = whole;
        } else if (exponent >= 0)
            fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<size_t>(exponent + 1));
        else
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        out += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

} // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return FromCharsC(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return FromCharsC(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return ToCharsC(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return ToCharsC(first, last, value);
}

} // namespace sinkhole::detail
