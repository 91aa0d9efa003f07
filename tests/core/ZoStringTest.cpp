/*
 * Exercises ZoString and ZoStr255, which keep a length byte followed by at most 255 characters,
 * along with the free helpers that work on raw length-prefixed and NUL-terminated buffers. Each
 * test builds strings and reads them back through the helpers below, which turn the length byte
 * and the characters after it into std::string. The expectations fix the clipping at 255 and at
 * the caller's buffer sizes, the 1-based positions used by the edit and search calls, the default
 * case-insensitive comparison, and number and four-character-code conversions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/ZoString.h"

namespace {

// The characters start one byte after PStr(), which points at the length byte, and the count comes
// from Length().
std::string text(const ZoString& s) { return std::string(reinterpret_cast<const char*>(s.PStr() + 1), s.Length()); }

std::vector<std::string> texts(const std::vector<ZoStr255>& tokens) {
    std::vector<std::string> out;
    for (const ZoStr255& t : tokens) out.push_back(text(t));
    return out;
}

// The lengths go in as single bytes, and every text passed here is shorter than 256.
std::int16_t compareTexts(StringCompareFunction f, const std::string& a, const std::string& b) {
    return f(reinterpret_cast<const std::uint8_t*>(a.data()), reinterpret_cast<const std::uint8_t*>(b.data()),
             static_cast<std::uint8_t>(a.size()), static_cast<std::uint8_t>(b.size()));
}

} // namespace

TEST(ZoString, ComparisonFunctions) {
    struct Case {
        const char* a;
        const char* b;
        int ignoringCase;
        int bytes;
    };
    // The expected results are -1, 0 or 1. "Zeta" against "alpha" gives 1 when case is ignored
    // ('z' is above 'a') but -1 by bytes ('Z' is 0x5A, 'a' is 0x61).
    const Case cases[] = {
        {"abc", "ABC", 0, 1},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"Zeta", "alpha", 1, -1},
        {"", "", 0, 0},
        // Bytes from 0x80 up are negative as signed values: before all ASCII, never case-mapped.
        {"\xE9", "a", -1, 1},
        {"\xC9", "\xE9", -1, -1},
        {"[", "a", -1, -1},  // '[' lies between 'Z' and 'a': only A-Z are lowered
        {"_", "A", -1, 1},  // "A" compares as "a", which lies above "_"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareTexts(&ZoString::CompareIgnoringCase, c.a, c.b), c.ignoringCase) << c.a << " / " << c.b;
        // Swapping the operands must negate the result, so the ordering stays antisymmetric.
        EXPECT_EQ(compareTexts(&ZoString::CompareIgnoringCase, c.b, c.a), -c.ignoringCase) << c.b << " / " << c.a;
        EXPECT_EQ(compareTexts(&ZoString::CompareBytes, c.a, c.b), c.bytes) << c.a << " / " << c.b;
    }
    // Every pair of single bytes, both ways, without undefined behaviour (checked by UBSan).
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // This covers every byte value, including NUL and 0x80-0xFF, as a one-character
            // string.
            const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
            EXPECT_EQ(compareTexts(&ZoString::CompareIgnoringCase, x, y), -compareTexts(&ZoString::CompareIgnoringCase, y, x));
        }
    }
}

TEST(ZoString, AssignAndAppendClip) {
    ZoStr255 s(std::string(250, 'a').c_str());
    // 250 plus 10 is more than 255, so only "01234" fits.
    s.Append("0123456789", 10);
    EXPECT_EQ(s.Length(), 255);
    EXPECT_EQ(text(s), std::string(250, 'a') + "01234");
    // Once the string is full, appending a character or a number leaves it unchanged.
    s.Append(static_cast<unsigned char>('z'));
    s.Append(12L);
    EXPECT_EQ(text(s), std::string(250, 'a') + "01234");

    EXPECT_EQ(text(ZoStr255(std::string(300, 'q').c_str())), std::string(255, 'q'));
    EXPECT_EQ(text(ZoStr255(static_cast<const char*>(nullptr))), "");
    EXPECT_EQ(text(ZoStr255(static_cast<const unsigned char*>(nullptr))), "");
    EXPECT_EQ(text(ZoStr255(LONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(text(ZoStr255(static_cast<short>(-12))), "-12");
    EXPECT_EQ(text(ZoStr255('x')), "x");
    EXPECT_EQ(text(ZoStr255(3.14159, 1, 2)), "3.14");
    // With 0 as the second argument, the same two-digit precision comes out in exponent form, so
    // 1234.5 becomes "1.23e+03".
    EXPECT_EQ(text(ZoStr255(1234.5, 0, 2)), "1.23e+03");
    EXPECT_EQ(text(ZoStr255(0.5, 2, 6)), "0.5");
    const unsigned char pstr[] = {3, 'a', 'b', 'c', 'X'};
    // The length byte 3 limits the read, so the trailing 'X' is never copied.
    EXPECT_EQ(text(ZoStr255(pstr)), "abc");

    ZoStr255 t("hello world");
    ZoStr255 sub;
    // Positions are 1-based and the count is clipped to the characters that remain. Character 7 of
    // "hello world" is 'w', so asking for 100 characters gives "world".
    sub.Assign(t, 7, 100);
    EXPECT_EQ(text(sub), "world");
    // Position 12 is past the eleven characters, so the result is empty.
    sub.Assign(t, 12, 1);
    EXPECT_EQ(text(sub), "");
    sub.Assign(t, 0, 5);
    EXPECT_EQ(text(sub), "hello");
    // The source and destination are the same string, and the expected "llo" shows that characters
    // 3 to 5 are read correctly.
    t.Assign(t, 3, 3);  // from itself
    EXPECT_EQ(text(t), "llo");
    EXPECT_EQ(text(ZoStr255("abcdef")(0, 2)), "ab");
    // Character 5 is 'e', and the count of 9 is clipped to the two characters that remain.
    EXPECT_EQ(text(ZoStr255("abcdef")(5, 9)), "ef");
    EXPECT_EQ(text(ZoStr255("abcdef")(7, 1)), "");
}

TEST(ZoString, InsertRemoveReplace) {
    ZoStr255 s("abcdef");
    // Both position 0 here and position 1 below insert before the first character.
    s.Insert("XY", 2, 0);
    EXPECT_EQ(text(s), "XYabcdef");
    // A position past the end appends.
    s.Insert("Z", 1, 200);
    EXPECT_EQ(text(s), "XYabcdefZ");
    // This removes characters 3 and 4 ('a' and 'b'), counting from 1.
    s.Remove(3, 2);
    EXPECT_EQ(text(s), "XYcdefZ");
    // The count runs past the end and is cut at the last character.
    s.Remove(6, 50);
    EXPECT_EQ(text(s), "XYcde");
    s.Remove(9, 1);
    EXPECT_EQ(text(s), "XYcde");
    // Characters 2 and 3 ("Yc") become "---", so the string grows by one.
    s.Replace(2, 2, "---", 3);
    EXPECT_EQ(text(s), "X---de");
    // A source inside the string's own buffer.
    s.Insert(s.PStr() + 1, s.Length(), 1);
    EXPECT_EQ(text(s), "X---deX---de");
    s.ToUpperCase();
    EXPECT_EQ(text(s), "X---DEX---DE");
    s.ToLowerCase();
    EXPECT_EQ(text(s), "x---dex---de");

    // Case mapping reaches the 255th character and stops there.
    ZoStr255 longest(std::string(255, 'm').c_str());
    longest.ToUpperCase();
    EXPECT_EQ(text(longest), std::string(255, 'M'));
    longest.ToLowerCase();
    EXPECT_EQ(text(longest), std::string(255, 'm'));

    ZoStr255 full(std::string(254, 'f').c_str());
    // The original 254 characters are kept, and only one of the three inserted characters fits
    // into the 255.
    full.Insert("123", 3, 1);
    EXPECT_EQ(text(full), "1" + std::string(254, 'f'));
}

TEST(ZoString, FindAndTokens) {
    const ZoStr255 abc("abc");
    // Find returns a 1-based position, or 0 when there is no match. The default comparison ignores
    // case, so "B" matches at 2.
    EXPECT_EQ(abc.Find("B", 1, 1), 2);
    ZoStr255 exact("abc");
    exact.SetCompare(&ZoString::CompareBytes);
    EXPECT_EQ(exact.Find("B", 1, 1), 0);
    const ZoStr255 s("abcabc");
    // The third argument is the position where the search starts: from 3 the first "bc" is at 5,
    // and from 6 only one character remains.
    EXPECT_EQ(s.Find("bc", 2, 3), 5);
    EXPECT_EQ(s.Find("bc", 2, 6), 0);
    EXPECT_EQ(s.ReverseFind("ab", 2, 255), 4);
    // A match must begin at or before the start position, so the "ab" at 4 is passed over for the
    // one at 1.
    EXPECT_EQ(s.ReverseFind("ab", 2, 3), 1);
    EXPECT_EQ(s.ReverseFind("ab", 2, 0), 0);
    EXPECT_EQ(s.ReverseFind("abcabcabc", 9, 255), 0);
    EXPECT_TRUE(s.BeginsWith("ABC", 3));
    EXPECT_TRUE(s.EndsWith("Cabc", 4));
    EXPECT_FALSE(s.EndsWith("abcabcx", 7));

    const char hay[] = "xxABcxxabc";
    // Here the start position 0 finds nothing rather than acting as 1. Case is ignored, so "ABc"
    // matches at 3.
    EXPECT_EQ(abc.FindWithin(hay, 10, 1), 3u);
    EXPECT_EQ(abc.FindWithin(hay, 10, 4), 8u);
    // From position 9 only two of the ten bytes remain, which is too few for "abc".
    EXPECT_EQ(abc.FindWithin(hay, 10, 9), 0u);
    EXPECT_EQ(abc.FindWithin(hay, 10, 0), 0u);
    EXPECT_EQ(abc.FindWithin(hay, 2, 1), 0u);
    EXPECT_EQ(abc.ReverseFindWithin(hay, 10, 100), 8u);
    // The match at 8 begins after position 7, so the reverse search returns the one at 3.
    EXPECT_EQ(abc.ReverseFindWithin(hay, 10, 7), 3u);
    EXPECT_EQ(abc.ReverseFindWithin(hay, 10, 2), 0u);

    // With true, letters, digits and '_' stay one token once a letter begins it, but a number
    // breaks at its '.'.
    EXPECT_EQ(texts(ZoStr255("pan_1 = 12.5;").Tokenize(true)),
              (std::vector<std::string>{"pan_1", "=", "12", ".", "5", ";"}));
    EXPECT_EQ(texts(ZoStr255("pan_1").Tokenize(false)), (std::vector<std::string>{"pan", "_", "1"}));
    // Blanks and tabs are dropped. Each byte from 0x80 up is a token of its own, and a token that
    // starts with a digit ends at the first letter.
    EXPECT_EQ(texts(ZoStr255(" \t\xE9t\xE9 42x ").Tokenize(true)), (std::vector<std::string>{"\xE9", "t", "\xE9", "42", "x"}));
    const auto tokens = ZoStr255("a b c").Tokenize(true);
    // A miss gives 4 here, whether the token is absent or lies before the start index.
    EXPECT_EQ(ZoString::FindToken(tokens, 0, ZoStr255("z")), 4u);
    EXPECT_EQ(ZoString::FindToken(tokens, 0, ZoStr255("B")), 1u);
    EXPECT_EQ(ZoString::FindToken(tokens, 2, ZoStr255("B")), 4u);
}

TEST(ZoString, NumberReadings) {
    struct Case {
        const char* text;
        long value;
        bool integer;
    };
    // The conversion to long reads an optional '-' and then digits, stopping at the first other
    // character. A leading blank gives 0, and overflow saturates at LONG_MAX or LONG_MIN.
    // IsInteger accepts only digits, with a trailing '\r' allowed and the empty string counted as
    // an integer, so a sign makes it false.
    const Case cases[] = {
        {"-12", -12, false},   {"12-", 12, false}, {"-", 0, false},   {"7x", 7, false},  {"", 0, true},
        {"0042\r", 42, true},  {" 5", 0, false},   {"99999999999999999999", LONG_MAX, true},
        {"-9223372036854775808", LONG_MIN, false}, {"-99999999999999999999", LONG_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<long>(ZoStr255(c.text)), c.value) << c.text;
        EXPECT_EQ(ZoStr255(c.text).IsInteger(), c.integer) << c.text;
    }
    // Unlike the long conversion, the double conversion skips the leading blank, reads the
    // exponent, and stops at "xyz".
    EXPECT_DOUBLE_EQ(static_cast<double>(ZoStr255(" 2.5e1xyz")), 25.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(ZoStr255("abc")), 0.0);
}

TEST(ZoString, FourCharacterCodes) {
    const std::uint32_t code = static_cast<std::uint32_t>(ZoStr255("abcd"));
    // 'a' in the low byte means the code holds the four characters in memory order.
    EXPECT_EQ(code & 0xFF, static_cast<std::uint32_t>('a'));  // memory order on a little-endian machine
    EXPECT_EQ(static_cast<std::uint32_t>(ZoStr255("ab")) & 0xFFFF, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(ZoStr255("")), 0u);
    // These values include zero and 0xFF bytes. Each one round-trips through a string that always
    // has length 4.
    for (std::uint32_t c : {0u, 0x41424344u, 0x00FF0010u, 0xFFFFFFFFu}) {
        ZoStr255 s(c);
        EXPECT_EQ(s.Length(), 4);
        EXPECT_EQ(static_cast<std::uint32_t>(s), c);
        unsigned char p[5];
        ZoString::FourCharCodeToPStr(c, p);
        EXPECT_EQ(std::memcmp(p, s.PStr(), 5), 0);
        // back starts at 1, so the test can tell that PStrToFourCharCode overwrote it.
        std::uint32_t back = 1;
        ZoString::PStrToFourCharCode(p, back);
        EXPECT_EQ(back, c);
    }
}

TEST(ZoString, CopiesNeverPassTheDestination) {
    const ZoStr255 s("0123456789");
    unsigned char p[6];
    std::memset(p, 0xEE, sizeof p);
    // The size counts the length byte, so 5 bytes hold four characters and p[5] stays untouched.
    s.Copy(p, 5);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(std::memcmp(p + 1, "0123", 4), 0);
    EXPECT_EQ(p[5], 0xEE);
    char c[6];
    std::memset(c, 0xEE, sizeof c);
    // For a C string the size includes the NUL, which again leaves four characters.
    s.Copy(c, 5);
    EXPECT_STREQ(c, "0123");
    EXPECT_EQ(static_cast<unsigned char>(c[5]), 0xEE);
    s.Copy(c, 0);  // writes nothing
    EXPECT_STREQ(c, "0123");

    unsigned char raw[8] = {5, 'h', 'e', 'l', 'l', 'o', 0xEE, 0xEE};
    unsigned char small[4];
    // The source length of 5 is clipped to the 3 characters that a 4-byte destination holds.
    ZoString::CopyPStr(raw, small, 4);
    EXPECT_EQ(std::vector<unsigned char>(small, small + 4), (std::vector<unsigned char>{3, 'h', 'e', 'l'}));
    ZoString::CopyPStr(nullptr, small, 4);
    EXPECT_EQ(small[0], 0);

    unsigned char dst[8] = {2, 'a', 'b', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The destination capacity of 6 bytes allows a length of at most 5, so only "hel" is appended.
    ZoString::AppendPStr(dst, raw, 6);
    EXPECT_EQ(std::vector<unsigned char>(dst, dst + 8), (std::vector<unsigned char>{5, 'a', 'b', 'h', 'e', 'l', 0xEE, 0xEE}));
    ZoString::AppendPStr(dst, raw, 6);  // already full
    EXPECT_EQ(dst[0], 5);

    char inPlace[8] = "hello";
    // The conversion works in place and returns a pointer into inPlace itself.
    unsigned char* asP = ZoString::CToPStr(inPlace);
    EXPECT_EQ(asP[0], 5);
    EXPECT_EQ(std::memcmp(asP + 1, "hello", 5), 0);
    EXPECT_STREQ(ZoString::PToCStr(asP), "hello");
    EXPECT_EQ(ZoString::CToPStr(nullptr), nullptr);
    EXPECT_EQ(ZoString::CStringLength(std::string(300, 'x').c_str()), 255);
}

TEST(ZoStringRef, StaysInsideTheCallersBuffer) {
    unsigned char buffer[10];
    std::memset(buffer, 0xEE, sizeof buffer);
    buffer[0] = 0;
    // The length byte is zeroed first, so the reference starts out holding an empty string.
    ZoStringRef ref(8, buffer);  // 8 bytes: the length byte and up to 7 characters
    ref.Assign("abcdefghijk");
    EXPECT_EQ(ref.Length(), 7);
    EXPECT_EQ(buffer[8], 0xEE);
    // A NUL-terminated view of a full string gives up its last character rather than
    // writing the NUL after the buffer.
    EXPECT_STREQ(ref.TextPtr(), "abcdef");
    // TextPtr must not write past the eight bytes either.
    EXPECT_EQ(buffer[8], 0xEE);
    ref.Assign("abc");
    EXPECT_STREQ(ref.cstr(), "abc");

    // Copies share the buffer; assigning a string copies text into it.
    ZoStringRef other(ref);
    // other points at the same buffer as ref, so the change shows through ref.
    other.Assign("xy");
    EXPECT_EQ(text(ref), "xy");
    // The text is clipped to the 7 characters the capacity allows.
    ref = ZoStr255("longer than it fits");
    EXPECT_EQ(text(other), "longer ");

    // A length byte from outside that claims more than the capacity is never followed.
    unsigned char bad[4] = {200, 'a', 'b', 'c'};
    ZoStringRef outside(4, bad);
    // The length is capped at capacity minus one, which is 3 here.
    EXPECT_EQ(outside.Length(), 3);
    EXPECT_EQ(text(ZoStr255(outside)), "abc");

    ZoStringRef tiny(1, bad);
    // With a capacity of 1 there is room only for the length byte.
    EXPECT_STREQ(tiny.TextPtr(), "");
}

TEST(ZoString, OrderingConcatenationAndSymbols) {
    // Map keys order by the case-insensitive comparison, so "Pan" and "PAN" are one key, and the
    // second assignment replaces its value.
    std::map<ZoStr255, int> keys;
    keys[ZoStr255("Pan")] = 1;
    keys[ZoStr255("PAN")] = 2;
    keys[ZoStr255("tilt")] = 3;
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[ZoStr255("pan")], 2);

    ZoStr255 exact("a");
    exact.SetCompare(&ZoString::CompareBytes);
    // The result keeps the comparison function of the left operand.
    const ZoStr255 joined = exact + ZoStr255("B");
    EXPECT_EQ(text(joined), "aB");
    EXPECT_EQ(joined.Compare(), &ZoString::CompareBytes);
    const unsigned char p[] = {2, 'x', 'y'};
    EXPECT_EQ(text(ZoStr255("a") + p), "axy");
    EXPECT_EQ(text(p + ZoStr255("a")), "xya");
    EXPECT_EQ(text(static_cast<unsigned char>('<') + ZoStr255("a") + static_cast<unsigned char>('>')), "<a>");
    const ZoStr255 big(std::string(200, 'b').c_str());
    // The 400 characters are clipped to 255.
    EXPECT_EQ((big + big).Length(), 255);

    EXPECT_STREQ(Bullet(), "\xA5");
    // Each call returns the same pointer.
    EXPECT_EQ(Bullet(), Bullet());
    EXPECT_STREQ(DoubleBullet(), "\xA5\xA5");
    EXPECT_STREQ(TripleBullet(), "\xA5\xA5\xA5");
    EXPECT_STREQ(Ellipsis(), "\xC9");
}
