/*
 * Turns log calls into single system-log lines, built from texts, numbers or printf formats and
 * cut to a fixed length. It also holds two text utilities: CompactString, which shortens a text in
 * place, and a flood filter. The filter keeps its counts of recent messages in one process-wide
 * state, so CheckFlood and ResetFlood share it across calls. The level byte reaches every entry
 * point, but only CheckFlood reads it.
 */
#include "core/ZoLog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/ZoChannelBits.h"
#include "platform/Numbers.h"
#include "platform/SystemLog.h"

namespace {

constexpr std::size_t kShortLogLength = 99;
constexpr std::size_t kFormattedLogLength = 1022;

void logLine(std::string_view text) {
    platform::systemLog(text);
}

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

std::string_view orEmpty(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// Builds the digits from the lowest nibble upward, then pads with zeros on the left: 255 with
// upper case and 8 digits gives 000000FF.
std::string hexDigits(std::uint64_t value, bool upper, std::size_t minDigits) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < minDigits) text.insert(0, minDigits - text.size(), '0');
    return text;
}

// The bits of a value as hexadecimal shows them: a value that fits in 32 bits (signed or
// unsigned) as 32 bits, so that -1 is FFFFFFFF; a wider one with all 64.
std::uint64_t hexBits(std::int64_t value) {
    // -1 fits and keeps its low 32 bits, 0xFFFFFFFF; 5000000000 does not fit and shows all 64
    // bits.
    const bool fits32 = value >= INT32_MIN && value <= static_cast<std::int64_t>(UINT32_MAX);
    return fits32 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
}

std::string vformat(std::size_t limit, const char* format, std::va_list args) {
    if (!format) return std::string();
    // The extra byte is for the terminating NUL that vsnprintf writes.
    std::string buffer(limit + 1, '\0');
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) return std::string();
    // vsnprintf returns the full length it wanted, so a 1500-character message comes back as its
    // first 1022 characters.
    buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(n), limit));
    return buffer;
}

// Flood tables: short messages (first 29 characters) and long messages (first 254).
struct FloodEntry {
    // A count of 0 marks a free slot.
    std::uint32_t count = 0;
    std::string text;
};

constexpr std::size_t kFloodEntries = 100;
constexpr std::size_t kFloodTextLength = 29;
constexpr std::size_t kLongFloodEntries = 50;
constexpr std::size_t kLongFloodTextLength = 254;
constexpr std::size_t kQuickCheckLength = 14;
constexpr std::uint32_t kQuickFloodLimit = 49;
constexpr std::uint64_t kFloodWindow = 5000;

struct FloodState {
    std::array<FloodEntry, kFloodEntries> entries;
    std::array<FloodEntry, kLongFloodEntries> longEntries;
    std::string quickCheck;
    std::uint32_t quickCount = 0;
    std::uint64_t timeout = 0;
};

// Built on first use and shared by every CheckFlood and ResetFlood call.
FloodState& flood() {
    static FloodState state;
    return state;
}

} // namespace

void ZoLog::Log(std::uint8_t, const char* text) {
    logLine(orEmpty(text));
}

void ZoLog::Log(std::uint8_t, const char* text1, const char* text2) {
    std::string line(orEmpty(text1));
    line += ' ';
    line += orEmpty(text2);
    logLine(cut(std::move(line), kShortLogLength));
}

void ZoLog::LogValue(std::uint8_t, const char* text, std::int64_t value) {
    const std::string_view t = orEmpty(text);
    std::string line;
    // With "Got %d of %x" and 5 the line is "Got 5 of %x": only the first %d or %x is replaced,
    // and later ones are copied.
    if (t.find("%d") != std::string_view::npos || t.find("%x") != std::string_view::npos) {
        bool substituted = false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // A % as the last character has no partner and is copied as it is.
            if (t[i] == '%' && i + 1 < t.size()) {
                const char next = t[i + 1];
                if (next == '%') {
                    line += '%';
                    ++i;
                    continue;
                }
                if (!substituted && (next == 'd' || next == 'x')) {
                    line += next == 'd' ? platform::formatInt(value)
                                        : hexDigits(hexBits(value), false, 1);
                    substituted = true;
                    ++i;
                    continue;
                }
            }
            line += t[i];
        }
    } else if (!t.empty() && t[0] == 'x') {
        line = std::string(t.substr(1)) + " " + hexDigits(hexBits(value), true, 8);
    } else {
        line = std::string(t) + " " + platform::formatInt(value);
    }
    logLine(cut(std::move(line), kShortLogLength));
}

void ZoLog::Log(std::uint8_t, const char* text1, std::int64_t a, const char* text2, std::int64_t b) {
    std::string line(orEmpty(text1));
    line += ' ';
    line += platform::formatInt(a);
    line += ' ';
    line += orEmpty(text2);
    line += ' ';
    line += platform::formatInt(b);
    logLine(cut(std::move(line), kShortLogLength));
}

void ZoLog::LogFmt(std::uint8_t, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string line = vformat(kFormattedLogLength, format, args);
    va_end(args);
    logLine(line);
}

void ZoLog::LogError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string line = vformat(kFormattedLogLength, format, args);
    va_end(args);
    logLine(line);
}

void ZoLog::LogChannelBits(const char* label, const ZoChannelBits* bits, std::uint8_t) {
    if (!bits) return;
    int channel = bits->FirstBit();
    if (channel < 0) return;
    // Channels are 0-based inside the set and printed 1-based.
    std::string line = std::string(orEmpty(label)) + platform::formatInt(channel + 1);
    while (channel >= 0) {
        int last = channel;
        int next = bits->NextBit(last);
        // Follows consecutive set bits to the end of a run. With bits 0, 1, 2 and 6 the first run
        // ends at 2 and the line becomes label1-3, then gets ", 7".
        while (next == last + 1) {
            last = next;
            next = bits->NextBit(last);
        }
        if (last > channel) {
            line += '-';
            line += platform::formatInt(last + 1);
        }
        // A negative result from NextBit is taken as meaning there is no later channel, which
        // closes the last run.
        if (next < 0) break;
        // Past 95 characters the line is flushed, and the next run opens a continuation line.
        if (line.size() > 95) {
            logLine(line);
            line = "   ";
        } else {
            line += ", ";
        }
        line += platform::formatInt(next + 1);
        channel = next;
    }
    logLine(line);
}

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Removes characters that `drop` accepts, one at a time from the end down to index 1,
// until the text is no longer than maxLength.
template <class Pred>
void dropFromEnd(std::string& text, std::size_t maxLength, Pred drop) {
    // Walking down from the end leaves the indexes still to visit unchanged after an erase.
    // Stopping above 0 keeps the first character.
    for (std::size_t i = text.size(); i-- > 1 && text.size() > maxLength;) {
        if (drop(text[i])) text.erase(i, 1);
    }
}

} // namespace

void ZoLog::CompactString(char* text, std::uint32_t maxLength, std::uint8_t) {
    if (!text) return;
    if (maxLength == 0) {
        text[0] = '\0';
        return;
    }
    const std::size_t originalLength = std::strlen(text);
    if (originalLength <= maxLength) return;

    std::string kept;
    bool droppedBefore = false;
    for (std::size_t i = 0; i < originalLength; ++i) {
        char c = text[i];
        if (isLower(c) || isUpper(c) || isDigit(c) || c == '-' || c == '.') {
            // "foo bar" becomes "fooBar": the blank is dropped and the b after it is raised.
            if (droppedBefore && isLower(c)) c = static_cast<char>(c - 'a' + 'A');
            kept += c;
            droppedBefore = false;
        } else {
            droppedBefore = true;
        }
    }
    // Each pass stops as soon as the text fits. "fooBar" with maxLength 4 loses the a and then an
    // o, giving "foBr".
    dropFromEnd(kept, maxLength, isVowel);
    dropFromEnd(kept, maxLength, isLower);
    dropFromEnd(kept, maxLength, isUpper);
    // Once the letters are gone, only digits, - and . can remain after the first character, so the
    // first character is kept alone.
    if (kept.size() > maxLength) kept = isDigit(kept[0]) ? std::string() : kept.substr(0, 1);
    // The result is never longer than the original text, so it fits the caller's buffer.
    std::memcpy(text, kept.c_str(), kept.size() + 1);
}

bool ZoLog::CheckFlood(std::uint8_t level, const char* text, std::uint64_t now) {
    const std::string_view t = orEmpty(text);
    const bool tracked = (level & 0x80) != 0;
    if (!tracked && !(t.size() >= 2 && t[0] == '\\' && t[1] == 'F')) return false;

    FloodState& state = flood();
    // timeout holds the window's start. A clock that moved backwards, or moved more than 5000
    // units past the start, opens a new window and empties the tables.
    if (state.timeout == 0 || now < state.timeout || now - state.timeout > kFloodWindow) {
        state.timeout = now;
        ResetFlood();
    }

    if (tracked) {
        // The quick count grows only when the first 14 characters match the previous tracked
        // message, and the 50th such match suppresses.
        if (t.substr(0, kQuickCheckLength) == state.quickCheck) {
            ++state.quickCount;
            if (state.quickCount > kQuickFloodLimit) return true;
        }
        state.quickCheck = std::string(t.substr(0, kQuickCheckLength));
        const std::string_view prefix = t.substr(0, kFloodTextLength);
        for (FloodEntry& entry : state.entries) {
            // Slots fill in order and are only cleared all at once, so a free slot means no later
            // slot holds the message. The slot is claimed, and this first sighting passes.
            if (entry.count == 0) {
                entry.text = std::string(prefix);
                entry.count = 1;
                return false;
            }
            if (entry.text == prefix) {
                ++entry.count;
                return true;
            }
        }
        // With all 100 slots taken by other messages, a new message is never suppressed.
        return false;
    }

    for (FloodEntry& entry : state.longEntries) {
        if (entry.count == 0) {
            entry.text = std::string(t.substr(0, kLongFloodTextLength));
            entry.count = 1;
            return false;
        }
        // Here the whole text is compared with the stored one.
        if (entry.text == t) {
            ++entry.count;
            return true;
        }
    }
    return false;
}

// The window start is left alone, so the next CheckFlood still measures from it.
void ZoLog::ResetFlood() {
    FloodState& state = flood();
    for (FloodEntry& entry : state.entries) entry = FloodEntry();
    for (FloodEntry& entry : state.longEntries) entry = FloodEntry();
    state.quickCheck.clear();
    state.quickCount = 0;
}

void ZoFatalErrorDebug(const char* text) {
    logLine(orEmpty(text));
}
