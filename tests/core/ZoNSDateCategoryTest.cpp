/*
 * Tests reading XML date strings into time points. It checks which text forms and values are
 * accepted, and that each string the platform writer produces reads back to the same second in
 * several time zones. It also checks that no read goes past the given text and that years a time
 * point cannot hold give no date.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ctime>
#include <optional>
#include <string>

#include "core/ZoNSDateCategory.h"
#include "platform/Clock.h"
#include "platform/XMLDate.h"

namespace {

// Gives the whole seconds since 1970 of what the reader returns, with fractions cut off, or
// nothing when the text is not read as a date.
std::optional<long long> secondsOf(std::string_view text) {
    const auto date = ZoNSDateCategory::dateWithXMLDateString(text);
    if (!date) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
}

// Sets the local time zone for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) ::setenv("TZ", previous_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset, so the destructor unsets it again instead of setting a value.
    std::optional<std::string> previous_;
};

} // namespace

TEST(ZoNSDateCategory, ReadsXmlDateStrings) {
    // 2009-03-14T15:26:53+01:00 is 14:26:53 UTC, 1237040813 seconds, and the -05:00 row lands
    // 21600 seconds later. Only ±hh:mm after a T and ±hhmm after a space are read. Z, a missing
    // offset and the swapped offset forms are refused.
    const struct {
        const char* text;
        std::optional<long long> seconds;
    } cases[] = {
        {"2009-03-14T15:26:53+01:00", 1237040813},
        {"2009-03-14T15:26:53.5+01:00", 1237040813},
        {"2009-03-14T15:26:53.999+01:00", 1237040813},
        {"2009-03-14T15:26:53-05:00", 1237062413},
        {"2009-03-14T14:26:53+00:00", 1237040813},
        {"2009-03-14T19:56:53+05:30", 1237040813},
        {"2009-03-14 15:26:53 +0100", 1237040813},  // no "T": the plain form
        {"1970-01-01T00:00:00+00:00", 0},
        {"2024-02-29T12:00:00+00:00", 1709208000},
        // Not dates.
        {"2009-03-14T15:26:53Z", std::nullopt},
        {"2009-03-14T15:26:53.5Z", std::nullopt},
        {"2009-03-14T15:26:53.5", std::nullopt},
        {"2009-03-14T15:26:53", std::nullopt},
        {"2009-03-14T15:26:53+0100", std::nullopt},
        {"2009-03-14T15:26:5", std::nullopt},
        {"2009-03-14T", std::nullopt},
        {"2009-03-14", std::nullopt},
        {"", std::nullopt},
        {"T", std::nullopt},
        {"2009-13-14T15:26:53+01:00", std::nullopt},
        {"2009-02-29T15:26:53+01:00", std::nullopt},
        {"2009-03-14T24:00:00+01:00", std::nullopt},
        {"2009-03-14T15:60:53+01:00", std::nullopt},
        {"2009-03-14T15:26:53+01:60", std::nullopt},
        {"2009-0x-14T15:26:53+01:00", std::nullopt},
        {"2009-03-14T15:26:53 01:00", std::nullopt},
        {"2009-03-14 15:26:53 +01:00", std::nullopt},
        {"2009-03-14 15:26:53 +0100 ", std::nullopt},
        {"x2009-03-14T15:26:53+01:00", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(secondsOf(c.text), c.seconds) << c.text;
}

TEST(ZoNSDateCategory, ReadsBackWhatTheWriterWritesInAnyZone) {
    // The zones include offsets of half and three-quarter hours, one given as a bracketed name,
    // and summer-time rules.
    const char* zones[] = {
        "UTC0",
        "EST5EDT,M3.2.0,M11.1.0",
        "IST-5:30",
        "NST3:30NDT,M3.2.0,M11.1.0",
        "CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45",
        "<-1030>10:30",
    };
    // 1710054000 and 1730613600 are when the EST5EDT rule starts and ends summer time in 2024. The
    // pair around 1710057600 sits on either side of an hour's edge. 951782400 is 29 February 2000,
    // and 4102444799 is the last second of 2099.
    const long long instants[] = {0, 1237040813, 1710054000, 1710057599, 1710057600, 1730613600, 951782400, 4102444799};
    for (const char* zone : zones) {
        ScopedTimeZone tz(zone);
        for (long long t : instants) {
            const auto when = platform::timeFromSecondsSince1970(static_cast<double>(t));
            const std::string text = platform::xmlDateString(when);
            EXPECT_EQ(secondsOf(text), t) << zone << " " << text;
        }
    }
}

TEST(ZoNSDateCategory, NeverReadsPastTheEnd) {
    // Every prefix of a valid string, in a heap block of exactly its size (so that the
    // sanitizer sees any read beyond it), gives nothing.
    const std::string full = "2009-03-14T15:26:53.250+01:00";
    for (std::size_t n = 0; n < full.size(); ++n) {
        const auto block = std::make_unique<char[]>(n ? n : 1);
        std::memcpy(block.get(), full.data(), n);
        EXPECT_EQ(ZoNSDateCategory::dateWithXMLDateString(std::string_view(block.get(), n)), std::nullopt) << n;
    }
    // The whole string does read, with the .250 dropped from the seconds.
    EXPECT_EQ(secondsOf(full), 1237040813);
}

// Dates a time point cannot hold read as no date rather than overflowing.
TEST(ZoNSDateCategory, DatesOutsideTheRepresentableRangeGiveNothing) {
    for (const char* text : {"4018-07-20T14:05:09+00:00", "9999-12-31T23:59:59-12:00", "1000-01-01T00:00:00+00:00"})
        EXPECT_EQ(ZoNSDateCategory::dateWithXMLDateString(text), std::nullopt) << text;
    // 2200 still fits, so on that side the limit lies between 2200 and 4018.
    EXPECT_NE(ZoNSDateCategory::dateWithXMLDateString("2200-01-01T00:00:00+00:00"), std::nullopt);
}
