/*
 * Converts between the Mac Roman single-byte encoding and Unicode or UTF-8. Bytes below 0x80 stand
 * for themselves, and the upper half comes from one 128-entry table used in both directions.
 * Decoding turns each byte into a character and appends it as UTF-8. Encoding reads the UTF-8 one
 * character at a time and searches the table for each, failing the whole text when a character is
 * malformed or has no byte.
 */
#include "platform/MacRoman.h"

#include <cstdint>

namespace platform {

namespace {

// Unicode characters of the bytes 0x80 to 0xFF.
constexpr char16_t kUpperHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes hold 11 bits, for example U+00C4 gives 0xC3 0x84.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The table holds nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one well-formed UTF-8 character at `i` and moves past it; none for a malformed
// sequence (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<char32_t> nextCharacter(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The caller keeps `i` below the size, so this subtraction cannot wrap; a sequence cut off at
    // the end fails.
    if (s.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms, for example 0xC0 0x80 decodes to 0, which is below 0x80.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += length;
    return c;
}

} // namespace

char32_t macRomanToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kUpperHalf[byte - 0x80]};
}

std::optional<unsigned char> unicodeToMacRoman(char32_t character) {
    if (character < 0x80) return static_cast<unsigned char>(character);
    // Linear search; the first matching entry wins.
    for (unsigned i = 0; i < 128; ++i) {
        if (kUpperHalf[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string macRomanToUtf8(std::string_view bytes) {
    std::string out;
    // Each byte yields one to three UTF-8 bytes, so the input size is a lower bound.
    out.reserve(bytes.size());
    for (char b : bytes) appendUtf8(out, macRomanToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::optional<std::string> utf8ToMacRoman(std::string_view utf8) {
    std::string out;
    // Each character is at least one UTF-8 byte and yields exactly one byte, so the output never
    // exceeds this.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = nextCharacter(utf8, i);
        if (!c) return std::nullopt;
        const std::optional<unsigned char> byte = unicodeToMacRoman(*c);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

} // namespace platform
