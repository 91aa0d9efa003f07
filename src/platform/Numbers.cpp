/*
 * Converts between numbers and text with std::to_chars and std::from_chars, which ignore the
 * locale. Formatters write into stack buffers sized for their widest output. The leading-value
 * readers skip blanks and a sign by hand, then read digits, saturating instead of overflowing. The
 * whole-text parsers skip a '+' that from_chars refuses, and require the parse to reach the end.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace platform {

std::string formatInt(long long value) {
    char buf[32];
    // Without a format, to_chars writes the shortest text that reads back exactly; 32 bytes hold
    // the 20 characters of LLONG_MIN.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatUInt(unsigned long long value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatDouble(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Clamps to 0..30 decimals; 400 bytes hold the 309 integer digits of the largest double, a sign,
// the point and 30 decimals, so the fallback only runs if to_chars still fails.
std::string formatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return formatDouble(value);
    return std::string(buf, r.ptr);
}

static bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<long long> leadingLongValueIfAny(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once saturated, the remaining digits are still consumed but no longer change the value.
        if (saturated) continue;
        int digit = text[i] - '0';
        // Tests value * 10 + digit > LLONG_MAX without overflowing it.
        if (value > (LLONG_MAX - digit) / 10) {
            saturated = true;
            value = LLONG_MAX;
        } else {
            value = value * 10 + digit;
        }
    }
    // Example: "-9223372036854775808" saturates on its last digit (922337203685477580 >
    // 922337203685477579), so LLONG_MIN comes from here, not from negating.
    if (negative) return saturated ? LLONG_MIN : -value;
    return value;
}

long long leadingLongValue(std::string_view text) { return leadingLongValueIfAny(text).value_or(0); }

int leadingIntValue(std::string_view text) {
    long long v = leadingLongValue(text);
    // Example: "99999999999" reads as 99999999999 and clamps to INT_MAX.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double leadingDoubleValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched on overflow; mirror strtod's HUGE_VAL / 0.
        std::string_view number(text.data() + i, static_cast<std::size_t>(r.ptr - (text.data() + i)));
        std::size_t e = number.find_first_of("eE");
        // Example: "1e999" becomes infinity and "1e-999" becomes 0.0.
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

std::optional<long long> parseInt(std::string_view text) {
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A text that is only "+" leaves first == last and is refused, like the empty text.
    if (first != last && *first == '+') ++first;
    auto r = std::from_chars(first, last, value);
    if (r.ec != std::errc() || r.ptr != last || first == last) return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    auto r = std::from_chars(first, last, value);
    if (r.ec != std::errc() || r.ptr != last || first == last) return std::nullopt;
    return value;
}

bool isAllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace platform
