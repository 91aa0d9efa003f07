#pragma once

#include <string>

#include "platform/Text.h"

// The limits that the panes' formatters put on what may be typed into a field.
// (Stands in until the shared formatters are merged; then the panes use those.)
namespace ZoKemFieldLimits {

// The longest short label of a parameter.
inline constexpr int kLabelLength = 7;

// A length formatter's check: at most `limit` characters (UTF-8 continuation bytes do not count).
inline bool lengthAccepts(const std::string& text, int limit) {
    int characters = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return characters <= limit;
}

// A bit-lock formatter's check: the text's integer value is at most `maxValue` (a text that is
// not a number reads 0 and passes).
inline bool bitLockAccepts(const std::string& text, int maxValue) { return platform::Text(text).intValue() <= maxValue; }

} // namespace ZoKemFieldLimits
