#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between numbers and text that never depend on the process locale: the DWG
// conversion sets the locale, and a profile written under one locale must read back under any.
namespace platform {

std::string formatInt(long long value);
std::string formatUInt(unsigned long long value);

// Shortest text that reads back to the same double ("%g"-like, '.' as the decimal point).
std::string formatDouble(double value);
// Fixed number of decimals ("%.*f").
std::string formatFixed(double value, int decimals);

// The value of the leading decimal digits after optional blanks (space, tab, newline) and an
// optional sign; 0 when there are none. Saturates at the limits of int.
int leadingIntValue(std::string_view text);
long long leadingLongValue(std::string_view text);
// The same value, or none when the text has no such digits: tells "0" from "" and "x".
std::optional<long long> leadingLongValueIfAny(std::string_view text);

// Like strtod on the "C" locale: optional blanks, then the longest numeric prefix; 0 when none.
double leadingDoubleValue(std::string_view text);

// Whole-text parses: the text must be a number and nothing else.
std::optional<long long> parseInt(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

// True when the text is made only of the decimal digits 0-9 (the empty text passes).
bool isAllDigits(std::string_view text);

} // namespace platform
