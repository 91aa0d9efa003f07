/*
 * Checks the two editor text-field formatters. The length formatter judges partial input by how
 * many characters it holds, not how many bytes. The bit-lock formatter reads a number out of the
 * text and refuses only values above its maximum. Both formatters pass values through unchanged
 * when converting to and from strings. Each formatter test starts at the default limit, then moves
 * the limit and checks the new boundary on both sides.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/Formatters.h"

TEST(Formatters, LengthFormatterAcceptsUpToItsLimitInCharacters) {
    TextFieldLengthFormatter f;
    EXPECT_EQ(f.maximumLength(), 7);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"", true},
        {"Strobe7", true},
        {"Strobe78", false},
        {"\xC3\x96l\xC3\xBCmc\xC3\xBCl", true},    // 7 characters in 10 bytes
        {"\xC3\x96l\xC3\xBCmc\xC3\xBClx", false},  // 8 characters
    };
    // Streaming the text into the failure message names the failing row, because every row of the
    // loop reports the same source line.
    for (const auto& c : cases) EXPECT_EQ(f.isPartialStringValid(c.text), c.accepted) << c.text;
    f.setMaximumLength(3);
    EXPECT_TRUE(f.isPartialStringValid("abc"));
    EXPECT_FALSE(f.isPartialStringValid("abcd"));
}

TEST(Formatters, BitLockFormatterLimitsTheValueFromAboveOnly) {
    BitLockFormatter f;
    EXPECT_EQ(f.maxValue(), 255);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"255", true},
        {"256", false},
        {"abc", true},        // not a number: reads 0
        {"", true},
        {"-5000", true},      // only the upper limit
        {"  300x", false},    // leading blanks and trailing letters: the number is read
        {"99999999999999999999", false},  // saturates instead of wrapping round to a small value
        {"4294967296", false},
    };
    // An unreadable or negative number passes, because only values above the maximum are refused;
    // an overflowing one must still count as too large.
    for (const auto& c : cases) EXPECT_EQ(f.isPartialStringValid(c.text), c.accepted) << c.text;
    f.setMaxValue(65535);
    EXPECT_TRUE(f.isPartialStringValid("65535"));
    EXPECT_FALSE(f.isPartialStringValid("65536"));
}

TEST(Formatters, ValuesPassThroughUnchanged) {
    TextFieldLengthFormatter length;
    BitLockFormatter bits;
    // Both formatters are used through the shared base pointer, so the pass-through is checked
    // through the common interface rather than each concrete type.
    for (const Formatter* f : {static_cast<const Formatter*>(&length), static_cast<const Formatter*>(&bits)}) {
        EXPECT_EQ(f->stringForObjectValue("a long text beyond any limit"), "a long text beyond any limit");
        platform::Text value;
        EXPECT_TRUE(f->getObjectValue(value, "99999"));
        EXPECT_EQ(value, "99999");
    }
}
