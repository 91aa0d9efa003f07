/*
 * Parses dates from text into platform time points. dateWithString checks the fixed 25-character
 * layout and its separators, reads each numeric field through digits, and lets std::chrono reject
 * impossible calendar dates. It then subtracts the zone offset to get a UTC instant.
 * dateWithXMLDateString rewrites the XML form into that layout and hands it to dateWithString, so
 * both forms pass the same checks.
 */
#include "core/ZoNSDateCategory.h"

#include <chrono>
#include <string>

namespace {

// The value of `count` decimal digits at `at`; none when any of them is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    // A field that would run past the end of the text counts as unreadable rather than being read
    // short.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Callers here read at most four digits, so the value stays below 10000 and cannot
        // overflow an int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<platform::TimePoint> ZoNSDateCategory::dateWithString(std::string_view text) {
    // 0123456789012345678901234
    // 2009-03-14 15:26:53 +0100
    if (text.size() != 25) return std::nullopt;
    // The six separators sit at fixed indexes, so a string with the right length but fields
    // shifted by one character fails here.
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':' || text[19] != ' ')
        return std::nullopt;
    if (text[20] != '+' && text[20] != '-') return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    const auto zoneHours = digits(text, 21, 2), zoneMinutes = digits(text, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !zoneHours || !zoneMinutes) return std::nullopt;
    // Month and day are left to date.ok() below. The clock and zone fields are bounded here, with
    // the zone allowed up to 23:59.
    if (*hour > 23 || *minute > 59 || *second > 59 || *zoneHours > 23 || *zoneMinutes > 59) return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // A day that the month lacks, such as 2009-02-30, fails ok() and gives no date.
    if (!date.ok()) return std::nullopt;
    const int zoneSign = text[20] == '-' ? -1 : 1;
    // For "+0100" the offset is +3600 seconds, so 15:26:53 local becomes 14:26:53 UTC after the
    // subtraction below.
    const seconds offset{zoneSign * (*zoneHours * 3600 + *zoneMinutes * 60)};
    const sys_seconds local = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
    // A time point counts nanoseconds in 64 bits (about 1678 to 2261); a date outside that range
    // cannot be represented and reads as no date.
    const auto limit = duration_cast<seconds>(platform::TimePoint::duration::max()).count() - 1;
    const auto secs = (local - offset).time_since_epoch().count();
    // The bound is applied on both sides, so the cast below cannot overflow the nanosecond count.
    if (secs > limit || secs < -limit) return std::nullopt;
    return platform::TimePoint(time_point_cast<platform::TimePoint::duration>(local - offset));
}

std::optional<platform::TimePoint> ZoNSDateCategory::dateWithXMLDateString(std::string_view text) {
    // find returns the first 'T'. When that is not at index 10, including when there is none, the
    // text is read in the spaced form.
    if (text.find('T') != 10) return dateWithString(text);
    std::string spaced(text);
    for (char& c : spaced) {
        // Every 'T' becomes a space; a second one later in the text then breaks the layout and
        // dateWithString rejects it.
        if (c == 'T') c = ' ';
    }
    const std::size_t length = spaced.size();
    // Index 19 must exist: "YYYY-MM-DD hh:mm:ss" and at least a zone after it.
    if (length < 20) return std::nullopt;
    // "2009-03-14T15:26:53+01:00" (25 characters) keeps its first 19 characters either way; with
    // ".25" before the zone, index 19 is '.' and the fraction is cut off.
    const std::string dateTime = spaced[19] == '.' ? spaced.substr(0, 19) : spaced.substr(0, length - 6);
    // The sign and hours are taken, the colon at length - 3 is skipped, then the minutes: "+01:00"
    // becomes "+0100". A trailing "Z" makes the rebuilt text the wrong length, so it is rejected.
    const std::string zone = spaced.substr(length - 6, 3) + spaced.substr(length - 2, 2);
    return dateWithString(dateTime + " " + zone);
}
