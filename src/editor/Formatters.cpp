/*
 * Decides which texts the length formatter and the bit-lock formatter accept while the user types.
 */
#include "editor/Formatters.h"

#include <algorithm>

#include "platform/Numbers.h"

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" (two bytes) counts as
// one character.
std::size_t TextFieldLengthFormatter::characterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool TextFieldLengthFormatter::isPartialStringValid(std::string_view proposed) const {
    // A negative maximum refuses every text, even an empty one.
    if (maximumLength_ < 0) return false;
    return characterCount(proposed) <= static_cast<std::size_t>(maximumLength_);
}

bool BitLockFormatter::isPartialStringValid(std::string_view proposed) const {
    return platform::leadingIntValue(proposed) <= maxValue_;
}
