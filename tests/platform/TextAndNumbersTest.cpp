/*
 * Checks the platform text and number helpers by their results: value equality versus object
 * identity for Text, reading leading numbers with clamping, writing and reading numbers without
 * regard to the process locale, and XML escaping that differs between attribute values and element
 * text. Each test compares fixed inputs with expected outputs. The locale test changes the whole
 * process's locale, so it saves the old one first and sets it back at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <optional>

#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/XmlEscape.h"

using platform::Text;

// Equal contents are not the same object, but a copy is, and two absent texts count as the same
// object even though neither is equal to anything.
TEST(Text, IdentityAndEquality) {
    Text a("Spot"), b("Spot"), absent;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.sameObject(b));
    Text c = a;
    EXPECT_TRUE(c.sameObject(a));
    EXPECT_TRUE(absent.sameObject(Text()));
    EXPECT_TRUE(a.isEqualTo(b));
    EXPECT_FALSE(absent.isEqualTo(Text()));  // an absent text equals nothing
    EXPECT_EQ(absent.orNull(), "(null)");
    EXPECT_EQ(Text("").orNull(), "");
}

TEST(Text, IntValueReadsLeadingDigits) {
    // `digits`: whether the text has leading digits at all, which tells a "0" from a text
    // without a number.
    struct Case { Text text; int value; bool digits; };
    // Traced cases: "  7x" skips the blanks, reads 7 and stops at the x; "+ 4" has a blank after
    // the sign, so no digits; twenty nines pass the int range and clamp to INT_MAX, or to INT_MIN
    // with a minus.
    const Case cases[] = {
        {Text(), 0, false},          {Text(""), 0, false},         {Text("12"), 12, true},
        {Text("  7x"), 7, true},     {Text("-3"), -3, true},       {Text("+4"), 4, true},
        {Text("x5"), 0, false},      {Text("01"), 1, true},        {Text("\t\n 9"), 9, true},
        {Text("0"), 0, true},        {Text(" -"), 0, false},       {Text("+ 4"), 0, false},
        {Text("99999999999999999999"), INT_MAX, true},    {Text("-99999999999999999999"), INT_MIN, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.intValue(), c.value) << c.text.str();
        const std::optional<long long> any = platform::leadingLongValueIfAny(c.text.view());
        EXPECT_EQ(any.has_value(), c.digits) << c.text.str();
        // Where there are no digits, leadingLongValue has to give 0, the same value the empty
        // optional falls back to.
        EXPECT_EQ(any.value_or(0), platform::leadingLongValue(c.text.view())) << c.text.str();
    }
}

TEST(Numbers, FormattingIgnoresTheProcessLocale) {
    // A locale with a decimal comma must not change what we write or read.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied before the next setlocale call, because that call may overwrite the string returned
    // here.
    std::string saved = previous ? previous : "C";
    // The return value is ignored, so without this locale installed the checks run under the
    // current locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(platform::formatDouble(1.5), "1.5");
    // 2.25 is exact in binary, so this is a true tie, and the expected text keeps the even digit.
    EXPECT_EQ(platform::formatFixed(2.25, 1), "2.2");
    EXPECT_DOUBLE_EQ(platform::leadingDoubleValue("3.75 rest"), 3.75);
    // A comma is not taken as a decimal point, and the whole text has to parse.
    EXPECT_EQ(platform::parseDouble("1,5"), std::nullopt);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Numbers, IntegersAndParses) {
    EXPECT_EQ(platform::formatInt(-12), "-12");
    EXPECT_EQ(platform::formatInt(0), "0");
    EXPECT_EQ(platform::stringWithInt(-12), "-12");
    // The lowest value has no positive long long of the same size, so it has to be written without
    // negating it.
    EXPECT_EQ(platform::formatInt(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(platform::parseInt("42"), 42);
    EXPECT_EQ(platform::parseInt("+42"), 42);
    EXPECT_EQ(platform::parseInt("4 2"), std::nullopt);
    EXPECT_EQ(platform::parseInt(""), std::nullopt);
    // An exponent past the double range gives infinity with the sign, and one far below it gives
    // 0.
    EXPECT_EQ(platform::leadingDoubleValue("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(platform::leadingDoubleValue("1e-999"), 0.0);
    EXPECT_EQ(platform::leadingDoubleValue("abc"), 0.0);
    // A string with no characters has no character that is not a digit.
    EXPECT_TRUE(platform::isAllDigits(""));
    EXPECT_TRUE(platform::isAllDigits("0123"));
    EXPECT_FALSE(platform::isAllDigits("12a"));
    EXPECT_FALSE(platform::isAllDigits("-1"));
}

TEST(XmlEscape, AttributesAndText) {
    EXPECT_EQ(platform::xmlEscapeAttribute("A&B <\"x\">"), "A&amp;B &lt;&quot;x&quot;&gt;");
    EXPECT_EQ(platform::xmlEscapeText("A&B <\"x\">"), "A&amp;B &lt;\"x\"&gt;");
    EXPECT_EQ(platform::xmlEscapeAttribute("plain"), "plain");
    // In attributes a tab, line feed or carriage return is written as a character reference,
    // because a parser turns a raw one in an attribute value into a space.
    EXPECT_EQ(platform::xmlEscapeAttribute("a\tb\nc\rd"), "a&#9;b&#10;c&#13;d");
    EXPECT_EQ(platform::xmlEscapeText("a\tb\nc"), "a\tb\nc");
    // A parser reads a raw carriage return back as a line feed.
    EXPECT_EQ(platform::xmlEscapeText("a\r\nb\rc"), "a&#13;\nb&#13;c");
}
