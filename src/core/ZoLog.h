#pragma once

#include <concepts>
#include <cstdint>

class ZoChannelBits;

// The engine's log. Every message becomes one line of the system log (platform::systemLog);
// the level byte is passed along but never changes what is written. Levels in use: 0 blob
// sanity reports, 2 errors (LogError), 66 bit-set index errors, 134 descriptor-length errors.
class ZoLog {
public:
    // The text as one line.
    static void Log(std::uint8_t level, const char* text);
    // "text1 text2", cut to 99 characters.
    static void Log(std::uint8_t level, const char* text1, const char* text2);
    // A text with a number, cut to 99 characters:
    // - a text holding "%d" or "%x" gets the value in place of the first of them (decimal,
    //   or lowercase hexadecimal); "%%" stands for "%", any other "%" is copied as it is;
    // - else a text starting with "x" gives the rest of the text, a blank and the value as
    //   at least eight uppercase hexadecimal digits ("xCode" and 255 give "Code 000000FF");
    // - in hexadecimal a value that fits in 32 bits, signed or not, shows its 32 bits (-1 is
    //   FFFFFFFF), a wider one all 64;
    // - else the text, a blank and the decimal value.
    // The text is never used as a printf format, and every integer type is taken whole.
    template <std::integral T>
    static void Log(std::uint8_t level, const char* text, T value) {
        LogValue(level, text, static_cast<std::int64_t>(value));
    }
    // "text1 a text2 b" with decimal numbers, cut to 99 characters.
    static void Log(std::uint8_t level, const char* text1, std::int64_t a, const char* text2, std::int64_t b);

    // printf-style message, cut to 1022 characters.
    [[gnu::format(printf, 2, 3)]] static void LogFmt(std::uint8_t level, const char* format, ...);
    // LogFmt at level 2.
    [[gnu::format(printf, 1, 2)]] static void LogError(const char* format, ...);

    // The set channels as 1-based numbers in runs ("Chans: 1-3, 7, 10-11"): the label, then
    // the runs separated by ", "; a line longer than 95 characters is logged and the next
    // one starts with three blanks. An empty (or null) set logs nothing.
    static void LogChannelBits(const char* label, const ZoChannelBits* bits, std::uint8_t level);

    // Shortens a NUL-terminated text in place to at most maxLength characters: keeps only
    // ASCII letters, digits, "-" and "." (a lowercase letter after a dropped character
    // becomes uppercase), then drops lowercase vowels, then lowercase letters, then
    // uppercase letters from the end (never the first character), and as a last resort
    // keeps the first character alone (nothing when it is a digit). A text that already
    // fits stays unchanged. The result is never longer than the text, so it fits its buffer.
    static void CompactString(char* text, std::uint32_t maxLength, std::uint8_t unused = 0);

    // Flood filter: true when the message should be suppressed. Only levels of 128 and up,
    // and texts starting with a backslash and "F", are tracked; a window of 5000 units of
    // the caller's clock (`now`) starts afresh. Within one window the first call for a
    // message answers false and later ones true; 50 repeats of the prefix of the message
    // before them suppress every later one in the window.
    static bool CheckFlood(std::uint8_t level, const char* text, std::uint64_t now);
    // Empties the flood tables, the quick check and its count.
    static void ResetFlood();

private:
    static void LogValue(std::uint8_t level, const char* text, std::int64_t value);
};

// Writes the text as one system-log line and returns.
void ZoFatalErrorDebug(const char* text);
