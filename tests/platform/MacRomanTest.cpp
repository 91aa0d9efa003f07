#include "platform/MacRoman.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PythonOracle.h"

// python3's mac_roman codec is the reference for every one of the 256 bytes.
TEST(MacRoman, AllBytesMatchPythonCodec) {
    oracle::TempDir dir;
    const auto result = oracle::runPython(dir, R"PY(
for b in range(256):
    print('%04X' % ord(bytes([b]).decode('mac_roman')))
for b in range(256):
    print(bytes([b]).decode('mac_roman').encode('utf-8').hex())
)PY");
    ASSERT_EQ(result.status, 0);
    std::istringstream lines(result.output);
    std::string line;
    for (int b = 0; b < 256; ++b) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(static_cast<std::uint32_t>(platform::macRomanToUnicode(static_cast<unsigned char>(b))),
                  std::stoul(line, nullptr, 16))
            << "byte " << b;
    }
    for (int b = 0; b < 256; ++b) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string utf8 = platform::macRomanToUtf8(std::string(1, static_cast<char>(b)));
        std::string hex;
        for (unsigned char c : utf8) {
            static const char* digits = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        EXPECT_EQ(hex, line) << "byte " << b;
        // And back again.
        EXPECT_EQ(platform::utf8ToMacRoman(utf8), std::string(1, static_cast<char>(b)));
    }
}

TEST(MacRoman, TextsBothWays) {
    const std::string roman = "Caf\x8E \xA5 \xC9 \xDB";
    const std::string utf8 = "Café • … €";
    EXPECT_EQ(platform::macRomanToUtf8(roman), utf8);
    EXPECT_EQ(platform::utf8ToMacRoman(utf8), roman);
    EXPECT_EQ(platform::utf8ToMacRoman(""), "");
    EXPECT_EQ(platform::unicodeToMacRoman(U'\u2022'), 0xA5);
    EXPECT_EQ(platform::unicodeToMacRoman(U'\u00A4'), std::nullopt);  // currency sign: not in the table
}

TEST(MacRoman, RefusesWhatItCannotEncode) {
    const char* refused[] = {
        "snow \xE2\x98\x83",   // U+2603 has no Mac OS Roman byte
        "\xF0\x9F\x98\x80",    // outside the Basic Multilingual Plane
        "bad \xC3",            // truncated sequence
        "\xC0\xAF",            // overlong "/"
        "\xED\xA0\x80",        // surrogate
        "\xFF",                // never valid in UTF-8
        "\x80",                // lone continuation byte
    };
    for (const char* text : refused) EXPECT_EQ(platform::utf8ToMacRoman(text), std::nullopt) << text;
}
