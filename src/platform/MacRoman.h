#pragma once

#include <optional>
#include <string>
#include <string_view>

// Mac OS Roman, the single-byte encoding of the console's length-byte strings. Bytes below
// 0x80 are ASCII; the upper 128 come from our own table, equal to python3's "mac_roman"
// codec (0xDB is the euro sign, 0xF0 the private-use character U+F8FF).
namespace platform {

// The Unicode character of one Mac OS Roman byte.
char32_t macRomanToUnicode(unsigned char byte);
// The Mac OS Roman byte of a Unicode character; none when the encoding has no such character.
std::optional<unsigned char> unicodeToMacRoman(char32_t character);

// UTF-8 text of Mac OS Roman bytes (every byte has a character, so this never fails).
std::string macRomanToUtf8(std::string_view bytes);
// Mac OS Roman bytes of a UTF-8 text; none when the text is not well-formed UTF-8 or holds
// a character that Mac OS Roman lacks.
std::optional<std::string> utf8ToMacRoman(std::string_view utf8);

} // namespace platform
