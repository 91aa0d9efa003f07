/*
 * Checks that platform::currentDateInXMLFormat writes the clock's instant as local time with a
 * signed hours:minutes offset. Each test pins the zone with ScopedTZ, and most pin the instant
 * through setClockSource. The result is compared with fixed strings or with the output of the
 * `date` command, which run captures. Tests that replace the clock source put the previous one
 * back before they end. The last test checks that timeFromSecondsSince1970 tolerates huge and NaN
 * second counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <limits>
#include <string>

#include "platform/Clock.h"
#include "platform/XMLDate.h"

namespace {

// Reads the command's output 256 bytes at a time until end of file, then strips trailing newlines
// and carriage returns so the text compares directly with a formatted date. A failed popen yields
// an empty string, which then fails the comparison.
std::string run(const std::string& command) {
    std::string out;
    // pclose as the deleter closes the pipe and reaps the child on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) out += buf.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class ScopedTZ {
public:
    // Saves whether TZ was set, and its value, before overwriting it; tzset makes the C library's
    // local-time conversion see the new zone.
    explicit ScopedTZ(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Puts back exactly the earlier state, unsetting TZ if it was absent, so later tests see an
    // unchanged environment.
    ~ScopedTZ() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

} // namespace

// The date command is an independent oracle for the local-time formatting, zone offset included.
TEST(XMLDate, MatchesTheDateCommandInSeveralZones) {
    const long long instants[] = {1237044413LL /* 2009-03-14T15:26:53Z */, 0LL, 1719792000LL /* summer */};
    // The zones cover a zero offset, a negative one, a positive offset with minutes and one with a
    // daylight-saving rule.
    for (const char* tz : {"UTC0", "EST5", "IST-5:30", "EST5EDT,M3.2.0,M11.1.0"}) {
        ScopedTZ zone(tz);
        for (long long t : instants) {
            // setClockSource returns the source it replaces, which is restored right after the
            // single read so the fixed clock does not leak into later tests.
            auto previous = platform::setClockSource(
                [t] { return platform::timeFromSecondsSince1970(static_cast<double>(t)); });
            std::string ours = platform::currentDateInXMLFormat();
            platform::setClockSource(previous);
            // TZ is set inside the shell command so the child uses the same zone; %:z prints the
            // offset as +hh:mm, the form the XML string uses.
            std::string expected = run("TZ='" + std::string(tz) + "' date -d @" + std::to_string(t) +
                                       " +%Y-%m-%dT%H:%M:%S%:z");
            EXPECT_EQ(ours, expected) << tz << " " << t;
        }
    }
}

TEST(XMLDate, ExampleAndSigns) {
    // This instant is 3600 seconds before the first one in the previous test, so it reads 14:26:53
    // in UTC. CET-1 adds an hour (15:26:53+01:00), EST5 subtracts five (09:26:53-05:00), and UTC
    // writes +00:00 rather than Z.
    auto previous = platform::setClockSource([] { return platform::timeFromSecondsSince1970(1237040813.0); });
    {
        ScopedTZ zone("CET-1");
        EXPECT_EQ(platform::currentDateInXMLFormat(), "2009-03-14T15:26:53+01:00");
    }
    {
        ScopedTZ zone("EST5");
        EXPECT_EQ(platform::currentDateInXMLFormat(), "2009-03-14T09:26:53-05:00");
    }
    {
        ScopedTZ zone("UTC0");
        EXPECT_EQ(platform::currentDateInXMLFormat(), "2009-03-14T14:26:53+00:00");
    }
    platform::setClockSource(previous);
}

TEST(XMLDate, LiveClockAgreesWithDateCommand) {
    ScopedTZ zone("IST-5:30");
    // Both read the clock; retry once in case a second boundary falls between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string ours = platform::currentDateInXMLFormat();
        std::string theirs = run("TZ='IST-5:30' date +%Y-%m-%dT%H:%M:%S%:z");
        // A match on any attempt ends the test as passed; the failure below is reached only if
        // every attempt differs.
        if (ours == theirs) return;
    }
    FAIL() << "currentDateInXMLFormat differs from date +%Y-%m-%dT%H:%M:%S%:z";
}

TEST(Clock, HugeSecondCountsClampInsteadOfOverflowing) {
    // The loop only checks that converting these values does not crash or trap; the results are
    // discarded.
    for (double s : {1e300, -1e300, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        platform::TimePoint t = platform::timeFromSecondsSince1970(s);
        (void)t;
    }
    // 1e300 must clamp to a large finite time rather than wrap around, while an ordinary count
    // must round-trip exactly.
    EXPECT_GT(platform::secondsSince1970(platform::timeFromSecondsSince1970(1e300)), 9e9);
    EXPECT_DOUBLE_EQ(platform::secondsSince1970(platform::timeFromSecondsSince1970(1237044413.0)), 1237044413.0);
}
