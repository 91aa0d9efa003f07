/*
 * Implements length-prefixed byte strings: the length sits in the first byte of a caller's or
 * owned buffer and the characters follow from byte 1. Every edit is clamped to MaxLength, the
 * capacity minus the length byte and at most 255, so text that does not fit is cut off instead of
 * overflowing. Comparisons, searches and tokens go through each string's compare function, which
 * defaults to CompareIgnoringCase. ZoStr255 owns its storage and copies characters, while
 * ZoStringRef binds to an outside buffer and copies only the binding. The static helpers do the
 * same work on raw Pascal and C strings.
 */
#include "core/ZoString.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "platform/MacRoman.h"
#include "platform/Numbers.h"

namespace {

// Case and character classes of the POSIX locale, decided here rather than by <cctype>,
// whose functions are undefined for negative char values and follow the process locale.
int lowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
int upperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Matches the space and the five control characters from tab (9) to carriage return (13).
bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A length byte cannot hold more than 255, so a size of 300 becomes 255.
std::uint8_t clip255(std::size_t n) { return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255)); }

// A null Pascal string reads as length 0, so the helpers copy nothing from it.
std::uint8_t pstrLength(const unsigned char* pstr) { return pstr ? pstr[0] : 0; }

} // namespace

// --- Raw strings ---------------------------------------------------------------------------

std::int16_t ZoString::CompareIgnoringCase(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t lengthA,
                                           std::uint8_t lengthB) {
    // The casts go through signed char, so bytes 128 to 255 become negative and sort before every
    // ASCII byte. For example, 0xE9 becomes -23, which is below 'a'. CompareBytes, by contrast,
    // compares unsigned bytes. When the shared prefix is equal, the shorter string sorts first, so
    // "ab" comes before "abc". The result is always -1, 0 or 1.
    const std::uint8_t n = std::min(lengthA, lengthB);
    for (std::uint8_t i = 0; i < n; ++i) {
        const int ca = lowerAscii(static_cast<signed char>(a[i]));
        const int cb = lowerAscii(static_cast<signed char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

std::int16_t ZoString::CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t lengthA,
                                    std::uint8_t lengthB) {
    const std::uint8_t n = std::min(lengthA, lengthB);
    for (std::uint8_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (lengthA == lengthB) return 0;
    return lengthA < lengthB ? -1 : 1;
}

// Stops at 255 characters, so a longer C string is measured as 255; null gives 0.
std::uint8_t ZoString::CStringLength(const char* text) {
    if (!text) return 0;
    std::uint8_t n = 0;
    while (n < 255 && text[n] != '\0') ++n;
    return n;
}

// size counts the destination's length byte, so at most size - 1 characters are copied. For
// example, a 10-character source with size 5 gives 4 characters. memmove lets source and
// destination overlap.
void ZoString::CopyPStr(const unsigned char* source, unsigned char* destination, std::int16_t size) {
    if (!destination || size < 1) return;
    const std::uint8_t n = static_cast<std::uint8_t>(std::min<int>(pstrLength(source), size - 1));
    if (n > 0) std::memmove(destination + 1, source + 1, n);
    destination[0] = n;
}

// Converts in place. The characters move up one byte, so the last one lands where the NUL was, and
// the length goes in front. Text longer than 255 characters keeps only its first 255.
unsigned char* ZoString::CToPStr(char* text) {
    if (!text) return nullptr;
    const std::uint8_t n = CStringLength(text);
    std::memmove(text + 1, text, n);
    text[0] = static_cast<char>(n);
    return reinterpret_cast<unsigned char*>(text);
}

// Reverses CToPStr in the same bytes: the characters move down and the NUL replaces the old
// last-character slot.
char* ZoString::PToCStr(unsigned char* text) {
    if (!text) return nullptr;
    const std::uint8_t n = text[0];
    std::memmove(text, text + 1, n);
    text[n] = '\0';
    return reinterpret_cast<char*>(text);
}

void ZoString::AppendPStr(unsigned char* destination, const unsigned char* source, std::int16_t size) {
    if (!destination || size < 1) return;
    // The room is the space up to min(size - 1, 255) minus the current length. With size 10 and
    // length 7, the room is 2, so a 5-character source adds only 2 characters.
    const int room = std::min<int>(size - 1, 255) - destination[0];
    if (room <= 0) return;
    const std::uint8_t n = static_cast<std::uint8_t>(std::min<int>(pstrLength(source), room));
    if (n > 0) std::memmove(destination + 1 + destination[0], source + 1, n);
    destination[0] = static_cast<unsigned char>(destination[0] + n);
}

// Copies the code's four bytes as they lie in memory, so the character order depends on the
// machine's byte order. The destination needs 5 bytes.
void ZoString::FourCharCodeToPStr(std::uint32_t code, unsigned char* destination) {
    if (!destination) return;
    destination[0] = 4;
    std::memcpy(destination + 1, &code, 4);
}

// Reads the four bytes after the length byte whatever that length says; this is the inverse of
// FourCharCodeToPStr.
void ZoString::PStrToFourCharCode(const unsigned char* source, std::uint32_t& code) {
    if (!source) return;
    std::memcpy(&code, source + 1, 4);
}

// --- Construction --------------------------------------------------------------------------

ZoString::ZoString(std::uint16_t capacity_, unsigned char* buffer_, StringCompareFunction compare_)
    : buffer(buffer_), compare(compare_ ? compare_ : &CompareIgnoringCase), capacity(buffer_ ? capacity_ : 0) {}

// A null buffer gives capacity 0, which every method checks to treat the string as empty and
// unwritable. A null compare function falls back to CompareIgnoringCase.
void ZoString::Bind(std::uint16_t capacity_, unsigned char* buffer_, StringCompareFunction compare_) {
    buffer = buffer_;
    capacity = buffer_ ? capacity_ : 0;
    compare = compare_ ? compare_ : &CompareIgnoringCase;
}

void ZoString::SetCompare(StringCompareFunction function) {
    compare = function ? function : &CompareIgnoringCase;
}

// Capacity 32 gives 31, capacity 300 gives 255, and capacity 0 gives 0.
std::uint8_t ZoString::MaxLength() const {
    return capacity == 0 ? 0 : clip255(capacity - 1u);
}

std::uint8_t ZoString::Length() const {
    // A caller's buffer may hold a length byte beyond its capacity; never read past it.
    return capacity == 0 ? 0 : std::min(buffer[0], MaxLength());
}

// Only the length byte changes; growing the length exposes whatever bytes the buffer already
// holds.
void ZoString::SetLength(std::size_t length) {
    if (capacity == 0) return;
    buffer[0] = std::min<std::uint8_t>(clip255(length), MaxLength());
}

// --- Assigning -----------------------------------------------------------------------------

ZoString& ZoString::Assign(const ZoString& s, std::uint8_t pos, std::uint8_t count) {
    // Positions are 1-based and 0 counts as 1, and count is clipped to the end. For example,
    // "abcdef" with pos 3 and count 10 takes count 4 and gives "cdef".
    if (pos == 0) pos = 1;
    const std::uint8_t length = s.Length();
    if (count == 0 || pos > length) {
        SetLength(0);
        return *this;
    }
    count = std::min<std::uint8_t>(count, static_cast<std::uint8_t>(length - pos + 1));
    // The byte Assign uses memmove, so s may be this same string.
    return Assign(s.Chars() + pos - 1, count);
}

ZoString& ZoString::Assign(const unsigned char* pstr) {
    return Assign(pstr ? pstr + 1 : nullptr, pstrLength(pstr));
}

// Null bytes give an empty string, and longer input is cut to MaxLength.
ZoString& ZoString::Assign(const void* bytes, std::uint8_t n) {
    if (capacity == 0) return *this;
    const std::uint8_t length = bytes ? std::min(n, MaxLength()) : 0;
    if (length > 0) std::memmove(buffer + 1, bytes, length);
    buffer[0] = length;
    return *this;
}

ZoString& ZoString::Assign(const char* text) {
    return Assign(text, CStringLength(text));
}

ZoString& ZoString::Assign(unsigned char c) {
    return Assign(&c, 1);
}

ZoString& ZoString::Assign(long value) {
    const std::string text = platform::formatInt(value);
    return Assign(text.data(), clip255(text.size()));
}

// Format 0 selects scientific notation, 1 selects fixed, and any other value keeps the stream
// default, where precision counts significant digits. The classic locale keeps the decimal point a
// '.'. For example, 3.14159 with format 1 and precision 2 gives "3.14".
ZoString& ZoString::Assign(double value, char format, short precision) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (format == 0) out << std::scientific;
    else if (format == 1) out << std::fixed;
    out.precision(precision);
    out << value;
    const std::string text = out.str();
    return Assign(text.data(), clip255(text.size()));
}

// Stores the four bytes in memory order, the same way FourCharCodeToPStr does.
ZoString& ZoString::Assign(std::uint32_t code) {
    unsigned char bytes[4];
    std::memcpy(bytes, &code, 4);
    return Assign(bytes, 4);
}

// The compare function is copied too. The characters are cut to this string's own capacity, not
// the other's.
ZoString& ZoString::operator=(const ZoString& other) {
    if (&other != this) Assign(other.Chars(), other.Length());
    compare = other.compare;
    return *this;
}

ZoString& ZoString::Append(unsigned char c) {
    return Append(&c, 1);
}

// Insert clamps position 255 to just after the last character, so this appends.
ZoString& ZoString::Append(const void* bytes, std::uint8_t n) {
    return Insert(bytes, n, 255);
}

ZoString& ZoString::Append(long value) {
    const std::string text = platform::formatInt(value);
    return Append(text.data(), clip255(text.size()));
}

// n is clipped to the free room, so it is the inserted text that gets cut and existing characters
// are never lost. pos is clamped to the range 1 to length + 1.
ZoString& ZoString::Insert(const void* source, std::uint8_t n, std::uint8_t pos) {
    if (capacity == 0 || !source) return *this;
    const std::uint8_t length = Length();
    const std::uint8_t room = static_cast<std::uint8_t>(MaxLength() - length);
    n = std::min(n, room);
    if (n == 0) return *this;
    if (pos == 0) pos = 1;
    if (pos > length + 1) pos = static_cast<std::uint8_t>(length + 1);
    // The source may lie inside this string's own buffer.
    unsigned char copy[255];
    std::memcpy(copy, source, n);
    // Moves the tail from pos onward up by n. For example, inserting "XY" at 2 into "abc" moves
    // "bc" to 4 and gives "aXYbc".
    std::memmove(buffer + pos + n, buffer + pos, static_cast<std::size_t>(length - pos + 1));
    std::memcpy(buffer + pos, copy, n);
    buffer[0] = static_cast<unsigned char>(length + n);
    return *this;
}

// Positions are 1-based and count is clipped to the end. For example, Remove(2, 3) on "abcdef"
// moves "ef" down to 2 and gives "aef".
ZoString& ZoString::Remove(std::uint8_t pos, std::uint8_t count) {
    const std::uint8_t length = Length();
    if (pos == 0) pos = 1;
    if (pos > length || count == 0) return *this;
    count = std::min<std::uint8_t>(count, static_cast<std::uint8_t>(length - pos + 1));
    std::memmove(buffer + pos, buffer + pos + count, static_cast<std::size_t>(length - pos - count + 1));
    buffer[0] = static_cast<unsigned char>(length - count);
    return *this;
}

// The source is copied before Remove, because it may point into this buffer and Remove shifts
// those bytes. Insert then cuts the new text to the room left.
ZoString& ZoString::Replace(std::uint8_t pos, std::uint8_t count, const void* source, std::uint8_t n) {
    if (!source) n = 0;
    unsigned char copy[255];
    if (n > 0) std::memcpy(copy, source, n);
    Remove(pos, count);
    return Insert(copy, n, pos);
}

// Only the ASCII letters a to z change case; every other byte stays as it is.
ZoString& ZoString::ToUpperCase() {
    for (unsigned i = 1; i <= Length(); ++i) buffer[i] = static_cast<unsigned char>(upperAscii(buffer[i]));
    return *this;
}

ZoString& ZoString::ToLowerCase() {
    for (unsigned i = 1; i <= Length(); ++i) buffer[i] = static_cast<unsigned char>(lowerAscii(buffer[i]));
    return *this;
}

// --- Reading -------------------------------------------------------------------------------

char* ZoString::TextPtr() const {
    if (capacity < 2) {
        // No room for a character and a NUL: an empty text that lives outside the buffer.
        static char empty[1];
        empty[0] = '\0';
        return empty;
    }
    std::uint8_t length = Length();
    if (length + 1u >= capacity) {
        // No byte left for the NUL inside the buffer: give up the last character.
        length = static_cast<std::uint8_t>(capacity - 2u);
        buffer[0] = length;
    }
    // For example, with capacity 4 and length 3, the length drops to 2 and the NUL goes in byte 3.
    // The pointer aims into the buffer, so later edits change the text it shows.
    buffer[length + 1] = '\0';
    return reinterpret_cast<char*>(buffer + 1);
}

// Returns a 1-based substring, with the same clipping as Assign(s, pos, count).
ZoStr255 ZoString::operator()(std::uint8_t pos, std::uint8_t count) const {
    ZoStr255 result;
    result.Assign(*this, pos, count);
    return result;
}

// size counts the NUL, so size 4 gives at most 3 characters.
void ZoString::Copy(char* destination, std::uint16_t size) const {
    if (!destination || size == 0) return;
    const std::uint8_t n = static_cast<std::uint8_t>(std::min<unsigned>(Length(), size - 1u));
    if (n > 0) std::memmove(destination, Chars(), n);
    destination[n] = '\0';
}

// size counts the length byte, so size 4 gives at most 3 characters.
void ZoString::Copy(unsigned char* destination, std::uint16_t size) const {
    if (!destination || size == 0) return;
    const std::uint8_t n = static_cast<std::uint8_t>(std::min<unsigned>(Length(), size - 1u));
    if (n > 0) std::memmove(destination + 1, Chars(), n);
    destination[0] = n;
}

ZoString::operator double() const {
    return platform::leadingDoubleValue(std::string_view(reinterpret_cast<const char*>(Chars()), Length()));
}

// Accepts an optional leading '-', then decimal digits up to the first non-digit; a leading '+' or
// blank stops the parse with 0. The value saturates instead of overflowing: once the magnitude
// would pass the limit it is set to the limit and stays there. For example, "99999999999999999999"
// gives LONG_MAX.
ZoString::operator long() const {
    const std::uint8_t length = Length();
    std::uint8_t i = 0;
    const bool negative = length > 0 && Chars()[0] == '-';
    if (negative) ++i;
    unsigned long magnitude = 0;
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    for (; i < length && isAsciiDigit(Chars()[i]); ++i) {
        const unsigned digit = Chars()[i] - '0';
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) return static_cast<long>(magnitude);
    // Negating LONG_MAX + 1 would overflow, so that magnitude returns LONG_MIN directly.
    return magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude);
}

// Fewer than four characters are right-aligned with zeros in front, so "ab" becomes 0, 0, 'a', 'b'
// before the bytes are read in memory order.
ZoString::operator std::uint32_t() const {
    unsigned char bytes[4] = {0, 0, 0, 0};
    const std::uint8_t n = std::min<std::uint8_t>(Length(), 4);
    std::memcpy(bytes + 4 - n, Chars(), n);
    std::uint32_t code;
    std::memcpy(&code, bytes, 4);
    return code;
}

// Only digits and carriage returns are allowed, so a sign fails, and an empty string counts as an
// integer.
bool ZoString::IsInteger() const {
    for (std::uint8_t i = 0; i < Length(); ++i) {
        if (!isAsciiDigit(Chars()[i]) && Chars()[i] != '\r') return false;
    }
    return true;
}

// Both lengths are n, so whether a match ignores case follows this string's compare function.
bool ZoString::EqualAt(const std::uint8_t* at, const void* pattern, std::uint8_t n) const {
    return compare(at, static_cast<const std::uint8_t*>(pattern), n, n) == 0;
}

// Returns the 1-based position of the first match at or after start, or 0 when there is none. For
// example, "abcabc" searching "bc" from 3 gives 5.
std::uint8_t ZoString::Find(const void* pattern, std::uint8_t n, std::uint8_t start) const {
    const std::uint8_t length = Length();
    if (!pattern || n == 0 || n > length) return 0;
    if (start == 0) start = 1;
    for (unsigned p = start; p + n - 1u <= length; ++p) {
        if (EqualAt(Chars() + p - 1, pattern, n)) return static_cast<std::uint8_t>(p);
    }
    return 0;
}

std::uint8_t ZoString::ReverseFind(const void* pattern, std::uint8_t n, std::uint8_t start) const {
    const std::uint8_t length = Length();
    if (!pattern || n == 0 || n > length || start == 0) return 0;
    // The search begins at the last position where the pattern still fits and steps back to 1.
    unsigned p = std::min<unsigned>(start, length - n + 1u);
    for (; p >= 1; --p) {
        if (EqualAt(Chars() + p - 1, pattern, n)) return static_cast<std::uint8_t>(p);
    }
    return 0;
}

// With the default compare, case is ignored when testing the prefix.
bool ZoString::BeginsWith(const void* bytes, std::uint8_t n) const {
    return bytes && Length() >= n && EqualAt(Chars(), bytes, n);
}

bool ZoString::EndsWith(const void* bytes, std::uint8_t n) const {
    return bytes && Length() >= n && EqualAt(Chars() + Length() - n, bytes, n);
}

// Here this string is the pattern, searched in an outside buffer of length bytes. The result is a
// 1-based position in that buffer, or 0 when there is no match.
std::size_t ZoString::FindWithin(const void* bytes, std::size_t length, std::size_t start) const {
    const std::uint8_t n = Length();
    if (!bytes || start == 0 || length < n) return 0;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t p = start; p - 1 <= length - n; ++p) {
        if (compare(data + p - 1, Chars(), n, n) == 0) return p;
    }
    return 0;
}

std::size_t ZoString::ReverseFindWithin(const void* bytes, std::size_t length, std::size_t start) const {
    const std::uint8_t n = Length();
    if (!bytes || start == 0 || length < n) return 0;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t p = std::min(start, length - n + 1); p >= 1; --p) {
        if (compare(data + p - 1, Chars(), n, n) == 0) return p;
    }
    return 0;
}

// Blanks separate tokens. A letter starts a word of letters, which also takes digits and
// underscores when identifiersTakeDigits is set. A digit starts a run of digits, and any other
// byte is a one-byte token. For example, "ab1+ 23" gives "ab", "1", "+", "23", or "ab1", "+", "23"
// with the flag set.
std::vector<ZoStr255> ZoString::Tokenize(bool identifiersTakeDigits) const {
    std::vector<ZoStr255> tokens;
    const std::uint8_t length = Length();
    const std::uint8_t* s = Chars();
    std::uint8_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        std::uint8_t end = static_cast<std::uint8_t>(i + 1);
        if (isAsciiSpace(c)) {
            i = end;
            continue;
        }
        if (isAsciiLetter(c)) {
            while (end < length && (isAsciiLetter(s[end]) ||
                                    (identifiersTakeDigits && (isAsciiDigit(s[end]) || s[end] == '_'))))
                ++end;
        } else if (isAsciiDigit(c)) {
            while (end < length && isAsciiDigit(s[end])) ++end;
        }
        tokens.emplace_back(s + i, static_cast<unsigned char>(end - i));
        i = end;
    }
    return tokens;
}

// Uses the token's compare function, and returns tokens.size() + 1, not size(), when nothing
// matches.
std::size_t ZoString::FindToken(const std::vector<ZoStr255>& tokens, std::size_t from, const ZoString& token) {
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (token.compare(tokens[i].Chars(), token.Chars(), tokens[i].Length(), token.Length()) == 0) return i;
    }
    return tokens.size() + 1;
}

// The order follows the left operand's compare function.
bool operator<(const ZoString& a, const ZoString& b) {
    return a.compare(a.Chars(), b.Chars(), a.Length(), b.Length()) < 0;
}

// --- ZoStr255 and ZoStringRef ---------------------------------------------------------------

ZoStr255::ZoStr255() : ZoString(sizeof storage, storage) { storage[0] = 0; }
// Delegating to the default constructor binds the buffer to this object's own storage first; only
// the characters and the compare function are then copied.
ZoStr255::ZoStr255(const ZoStr255& other) : ZoStr255() { ZoString::operator=(other); }
ZoStr255::ZoStr255(const ZoString& other) : ZoStr255() { ZoString::operator=(other); }
ZoStr255::ZoStr255(const unsigned char* pstr) : ZoStr255() { Assign(pstr); }
ZoStr255::ZoStr255(const char* text) : ZoStr255() { Assign(text); }
ZoStr255::ZoStr255(unsigned char c) : ZoStr255() { Assign(c); }
// The cast keeps characters above 127 as their own byte value.
ZoStr255::ZoStr255(char c) : ZoStr255() { Assign(static_cast<unsigned char>(c)); }
ZoStr255::ZoStr255(const void* bytes, unsigned char n) : ZoStr255() { Assign(bytes, n); }
ZoStr255::ZoStr255(long value) : ZoStr255() { Assign(value); }
ZoStr255::ZoStr255(short value) : ZoStr255() { Assign(static_cast<long>(value)); }
ZoStr255::ZoStr255(double value, char format, short precision) : ZoStr255() { Assign(value, format, precision); }
ZoStr255::ZoStr255(std::uint32_t code) : ZoStr255() { Assign(code); }

ZoStr255& ZoStr255::operator=(const ZoStr255& other) {
    ZoString::operator=(other);
    return *this;
}

ZoStringRef::ZoStringRef(std::uint16_t capacity, unsigned char* buffer) : ZoString(capacity, buffer) {}
// The copy shares the other's buffer, so both refer to the same bytes.
ZoStringRef::ZoStringRef(const ZoStringRef& other) : ZoString(other.Capacity(), const_cast<unsigned char*>(other.PStr()), other.Compare()) {}

// Assignment rebinds to the other's buffer instead of copying characters, unlike
// ZoString::operator=.
ZoStringRef& ZoStringRef::operator=(const ZoStringRef& other) {
    Bind(other.Capacity(), const_cast<unsigned char*>(other.PStr()), other.Compare());
    return *this;
}

// Keeps the current compare function.
void ZoStringRef::SetStringRef(std::uint16_t capacity, unsigned char* buffer) {
    Bind(capacity, buffer, Compare());
}

// --- Concatenation ---------------------------------------------------------------------------

ZoStr255 operator+(const ZoString& a, const ZoString& b) {
    ZoStr255 result(a);
    // b may be a itself; copy its characters first.
    const ZoStr255 right(b);
    result.Append(right.PStr() + 1, right.Length());
    return result;
}

ZoStr255 operator+(const ZoString& a, const unsigned char* b) {
    ZoStr255 result(a);
    // A null b appends nothing, because Insert ignores a null source.
    result.Append(b ? b + 1 : nullptr, pstrLength(b));
    return result;
}

ZoStr255 operator+(const ZoString& a, unsigned char b) {
    ZoStr255 result(a);
    result.Append(b);
    return result;
}

ZoStr255 operator+(const unsigned char* a, const ZoString& b) {
    // A null a starts the result empty.
    ZoStr255 result(a);
    result.Append(b.PStr() + 1, b.Length());
    return result;
}

ZoStr255 operator+(unsigned char a, const ZoString& b) {
    ZoStr255 result(a);
    result.Append(b.PStr() + 1, b.Length());
    return result;
}

// --- Bullets and ellipsis ---------------------------------------------------------------------

namespace {

// A NUL-terminated Mac OS Roman string of `count` copies of one character, in a buffer of 20.
std::array<char, 20> repeated(char32_t character, int count) {
    // The array is zero-filled, so the text stays NUL-terminated. When the character has no Mac OS
    // Roman byte, the result is empty.
    std::array<char, 20> text{};
    const auto byte = platform::unicodeToMacRoman(character);
    for (int i = 0; i < count && byte; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(*byte);
    return text;
}

} // namespace

const char* Bullet() {
    // Built on the first call; every later call returns the same buffer.
    static const std::array<char, 20> text = repeated(U'\u2022', 1);
    return text.data();
}

const char* DoubleBullet() {
    static const std::array<char, 20> text = repeated(U'\u2022', 2);
    return text.data();
}

const char* TripleBullet() {
    static const std::array<char, 20> text = repeated(U'\u2022', 3);
    return text.data();
}

const char* Ellipsis() {
    static const std::array<char, 20> text = repeated(U'\u2026', 1);
    return text.data();
}
