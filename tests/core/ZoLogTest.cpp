#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/MuCommon.h"
#include "core/ZoLog.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"

using Lines = std::vector<std::string>;

TEST(ZoLog, NumberFormats) {
    struct Case {
        const char* text;
        std::int64_t value;
        const char* line;
    };
    const Case cases[] = {
        {"Count %d", 5, "Count 5"},
        {"Count", 5, "Count 5"},
        {"xCode", 255, "Code 000000FF"},
        {"x\xE2\x80\xA2 Blob Sanity.  Code: ", 0x8000, "\xE2\x80\xA2 Blob Sanity.  Code:  00008000"},
        {"Mask %x here", 0xBEEF, "Mask beef here"},
        {"Big %d", 5000000000LL, "Big 5000000000"},
        {"Neg", -7, "Neg -7"},
        // Values that fit in 32 bits are shown in 32 bits; wider ones whole.
        {"xNeg", -1, "Neg FFFFFFFF"},
        {"xMin", -2147483648LL, "Min 80000000"},
        {"xTop", 0xFFFFFFFFLL, "Top FFFFFFFF"},
        {"xWide", 0x123456789LL, "Wide 123456789"},
        {"xWideNeg", -2147483649LL, "WideNeg FFFFFFFF7FFFFFFF"},
        {"Mask %x", -2, "Mask fffffffe"},
        // Only the first conversion takes the value; nothing else is read as a format.
        {"%d of %d, %s %n 100%%", 3, "3 of %d, %s %n 100%"},
        {"Width %4d", 9, "Width %4d 9"},
    };
    for (const Case& c : cases) {
        platform::ScopedLogCapture capture;
        ZoLog::Log(0, c.text, c.value);
        EXPECT_EQ(capture.lines(), Lines{c.line}) << c.text;
    }
}

TEST(ZoLog, TextFormsAndCuts) {
    platform::ScopedLogCapture capture;
    ZoLog::Log(2, "plain % text %s");
    ZoLog::Log(2, "one", "two");
    ZoLog::Log(2, "a", -1, "b", 4000000000LL);
    ZoLog::Log(2, std::string(150, 'p').c_str(), "q");
    ZoLog::LogFmt(134, "%s=%d", "n", 12);
    ZoLog::LogError("%s", std::string(2000, 'e').c_str());
    ZoFatalErrorDebug("fatal");
    ASSERT_EQ(capture.lines().size(), 7u);
    EXPECT_EQ(capture.lines()[0], "plain % text %s");
    EXPECT_EQ(capture.lines()[1], "one two");
    EXPECT_EQ(capture.lines()[2], "a -1 b 4000000000");
    EXPECT_EQ(capture.lines()[3], std::string(99, 'p'));
    EXPECT_EQ(capture.lines()[4], "n=12");
    EXPECT_EQ(capture.lines()[5], std::string(1022, 'e'));
    EXPECT_EQ(capture.lines()[6], "fatal");
}

TEST(ZoLog, CompactString) {
    struct Case {
        const char* text;
        std::uint32_t max;
        const char* result;
    };
    const Case cases[] = {
        {"Hello big world", 8, "HllBgWrl"},
        {"patch list", 9, "patchList"},
        {"short", 5, "short"},
        {"any text", 0, ""},
        {"a_b c", 4, "aBC"},
        {"Abcdefgh", 1, "A"},
        {"1bcdefgh", 1, "1"},
        {"12345", 2, ""},
        {"A2345", 2, "A"},
        {"AEIOUXYZW", 3, "AEI"},
        {"aeiou", 2, "ae"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        ZoLog::CompactString(buffer, c.max);
        EXPECT_STREQ(buffer, c.result) << c.text << " to " << c.max;
    }
    ZoLog::CompactString(nullptr, 3);
}

TEST(ZoLog, FloodFilterWindow) {
    ZoLog::ResetFlood();
    // Untracked: low levels without the "\F" mark are never suppressed.
    EXPECT_FALSE(ZoLog::CheckFlood(2, "again", 1000));
    EXPECT_FALSE(ZoLog::CheckFlood(2, "again", 1000));

    EXPECT_FALSE(ZoLog::CheckFlood(128, "disk full", 1000));
    EXPECT_TRUE(ZoLog::CheckFlood(128, "disk full", 1001));
    EXPECT_TRUE(ZoLog::CheckFlood(200, "disk full", 6000));
    EXPECT_FALSE(ZoLog::CheckFlood(128, "disk", 6000));  // a prefix is another message
    // 5001 units after the window started, it starts afresh.
    EXPECT_FALSE(ZoLog::CheckFlood(128, "disk full", 6001));
    EXPECT_TRUE(ZoLog::CheckFlood(128, "disk full", 6002));
    // A clock that runs back also starts a new window.
    EXPECT_FALSE(ZoLog::CheckFlood(128, "disk full", 10));

    // Long messages: "\F" at a low level, matched by their whole text up to 254 characters.
    EXPECT_FALSE(ZoLog::CheckFlood(3, "\\Fsome long message", 20));
    EXPECT_TRUE(ZoLog::CheckFlood(3, "\\Fsome long message", 21));
    const std::string huge = "\\F" + std::string(300, 'z');
    EXPECT_FALSE(ZoLog::CheckFlood(3, huge.c_str(), 22));
    EXPECT_FALSE(ZoLog::CheckFlood(3, huge.c_str(), 23));
}

TEST(ZoLog, FloodTablesMatchOnPrefixesAndFill) {
    ZoLog::ResetFlood();
    const std::string a = std::string(29, 'k') + "first";
    const std::string b = std::string(29, 'k') + "second";
    EXPECT_FALSE(ZoLog::CheckFlood(128, a.c_str(), 100));
    EXPECT_TRUE(ZoLog::CheckFlood(128, b.c_str(), 100));  // same first 29 characters

    ZoLog::ResetFlood();
    EXPECT_FALSE(ZoLog::CheckFlood(128, "m0", 200));
    for (int i = 1; i < 100; ++i) EXPECT_FALSE(ZoLog::CheckFlood(128, ("m" + std::to_string(i)).c_str(), 200));
    // The table is full: a new message is let through every time.
    EXPECT_FALSE(ZoLog::CheckFlood(128, "new", 200));
    EXPECT_FALSE(ZoLog::CheckFlood(128, "new", 200));
    EXPECT_TRUE(ZoLog::CheckFlood(128, "m5", 200));
}

TEST(ZoLog, QuickFloodStopsRepeatsOfTheSamePrefix) {
    ZoLog::ResetFlood();
    // Messages that share their first 14 characters but differ later each take a table
    // entry; the 50th repeat of the prefix within a window and every later one is stopped.
    int suppressed = 0;
    for (int i = 0; i < 60; ++i) {
        if (ZoLog::CheckFlood(128, ("same 14 chars!" + std::to_string(i)).c_str(), 300)) ++suppressed;
    }
    EXPECT_EQ(suppressed, 10);
}

TEST(MuCommon, LogPrintLineAndSwitch) {
    auto previous = platform::setClockSource([] { return platform::timeFromSecondsSince1970(13 * 3600 + 5 * 60 + 9); });
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    testing::internal::CaptureStderr();
    MuLogPrint("doThing", "/src/deep/Widget.cpp", 42, "value %d", 7);
    MuLogPrint("doThing", "/src/deep/Widget.cpp", 43, "caf\xC3\xA9");  // not ASCII: not written
    MuLogEnabled(false);
    MuLogPrint("doThing", "/src/deep/Widget.cpp", 44, "hidden");
    MuLogEnabled(true);
    const std::string out = testing::internal::GetCapturedStderr();
    platform::setClockSource(previous);
    EXPECT_EQ(out, "13:05:09:Widget.cpp:42: doThing: value 7\n");
}

TEST(MuCommon, AssertWithoutAbortReportsAndReturns) {
    MuShouldAbortOnAssertFailureEnabled(false);
    testing::internal::CaptureStderr();
    MuAssertFailed("check", "x > 0", "a/b.cpp", 9);
    const int zero = 0;
    MuAssert(zero == 1);
    const std::string out = testing::internal::GetCapturedStderr();
    MuShouldAbortOnAssertFailureEnabled(true);
    EXPECT_NE(out.find(":b.cpp:9: check: Failed, requires 'x > 0'\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Failed, requires 'zero == 1'\n"), std::string::npos) << out;
}

TEST(MuCommonDeathTest, AssertAbortsByDefault) {
    EXPECT_DEATH(MuAssertFailed("check", "ready", "c.cpp", 1), "Failed, requires 'ready'");
}
