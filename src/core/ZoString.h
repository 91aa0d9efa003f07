#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Strings of up to 255 single-byte characters kept behind one length byte (the raw
// "length-byte string": byte 0 holds the length n, bytes 1..n the characters, no terminator).
//
// ZoString is the abstract base over a buffer of fixed capacity (counting the length byte);
// ZoStr255 carries its own buffer, ZoStringRef works over a buffer that its caller owns.
// Every operation that stores text clips it to min(capacity - 1, 255) characters; none fails.
// Positions are 1-based. Each string carries the comparison through which it searches and
// orders; the default ignores the case of ASCII letters.
//
// The classes never convert encodings; text from outside is Mac OS Roman (platform/MacRoman.h).

class ZoStr255;

// Compares two byte ranges: below, at or above zero.
using StringCompareFunction = std::int16_t (*)(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t lengthA,
                                              std::uint8_t lengthB);

class ZoString {
public:
    virtual ~ZoString() = default;

    // --- Raw length-byte and NUL-terminated strings ---------------------------------------
    // The default comparison: bytes taken as signed values, ASCII A-Z lowered; the first
    // difference decides (-1 or 1), then the shorter string is smaller. Bytes 0x80 and up
    // sort before all ASCII bytes and are not case-mapped.
    static std::int16_t CompareIgnoringCase(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t lengthA,
                                            std::uint8_t lengthB);
    // Bytes taken as unsigned values, no case mapping; then the shorter is smaller.
    static std::int16_t CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t lengthA,
                                     std::uint8_t lengthB);
    // The length of a NUL-terminated string counted up to 255; 0 for null.
    static std::uint8_t CStringLength(const char* text);
    // Copies a length-byte string into a buffer of `size` bytes: min(length + 1, size) bytes
    // with the length byte set to the characters copied. Null source: empty. size < 1: nothing.
    static void CopyPStr(const unsigned char* source, unsigned char* destination, std::int16_t size);
    // NUL-terminated to length-byte string in place (length counted up to 255); null gives null.
    static unsigned char* CToPStr(char* text);
    // Length-byte to NUL-terminated string in place; null gives null.
    static char* PToCStr(unsigned char* text);
    // Appends the characters of `source` to the length-byte string `destination` held in
    // `size` bytes, as many as fit in size - 1 (and at most 255) characters in all.
    static void AppendPStr(unsigned char* destination, const unsigned char* source, std::int16_t size);
    // Length byte 4 and the four bytes of `code` in memory order (5 bytes written).
    static void FourCharCodeToPStr(std::uint32_t code, unsigned char* destination);
    // The four bytes after the length byte, in memory order, as the code.
    static void PStrToFourCharCode(const unsigned char* source, std::uint32_t& code);

    // --- Assigning and appending (all clip; all return the string) ------------------------
    // The `count` characters of s from position `pos` (0 counts as 1); empty when count is 0
    // or pos is beyond s's length.
    ZoString& Assign(const ZoString& s, std::uint8_t pos, std::uint8_t count);
    // A length-byte string; null gives empty.
    ZoString& Assign(const unsigned char* pstr);
    ZoString& LoadFromStringPtr(const unsigned char* pstr) { return Assign(pstr); }
    ZoString& Assign(const void* bytes, std::uint8_t n);
    ZoString& LoadFromPtr(const void* bytes, std::uint8_t n) { return Assign(bytes, n); }
    // A NUL-terminated string, up to 255 characters; null gives empty.
    ZoString& Assign(const char* text);
    ZoString& Assign(unsigned char c);
    // The decimal text of the value.
    ZoString& Assign(long value);
    // The value as the standard stream writes it (in the "C" locale) with the given
    // precision: format 0 scientific, 1 fixed, anything else the general form.
    ZoString& Assign(double value, char format, short precision);
    // The four bytes of a four-character code in memory order (length 4, zero bytes included).
    ZoString& Assign(std::uint32_t code);
    // The other's text and its comparison.
    ZoString& operator=(const ZoString& other);

    ZoString& Append(unsigned char c);
    ZoString& Append(const void* bytes, std::uint8_t n);
    ZoString& Append(long value);
    // Inserts n bytes before position pos (0 counts as 1, beyond the end means at the end),
    // as many as there is room for.
    ZoString& Insert(const void* source, std::uint8_t n, std::uint8_t pos);
    // Removes count characters from pos (0 counts as 1; nothing when pos is beyond the end).
    ZoString& Remove(std::uint8_t pos, std::uint8_t count);
    ZoString& Replace(std::uint8_t pos, std::uint8_t count, const void* source, std::uint8_t n);
    // ASCII letters only.
    ZoString& ToUpperCase();
    ZoString& ToLowerCase();

    // --- Reading --------------------------------------------------------------------------
    std::uint8_t Length() const;
    // The length-byte form (the buffer itself) and its capacity.
    const unsigned char* PStr() const { return buffer; }
    std::uint16_t Capacity() const { return capacity; }
    StringCompareFunction Compare() const { return compare; }
    void SetCompare(StringCompareFunction function);

    // Stores a NUL after the text and returns its first character. When the buffer has no
    // byte left for the NUL (a ZoStringRef filled to its capacity), the last character is
    // dropped to make room: the NUL is never written outside the buffer.
    char* TextPtr() const;
    char* cstr() const { return TextPtr(); }
    char* ToCString() const { return TextPtr(); }

    // The substring from pos (0 counts as 1); empty when pos is beyond the length.
    ZoStr255 operator()(std::uint8_t pos, std::uint8_t count) const;
    // The text as a NUL-terminated string in `size` bytes: min(length, size - 1) characters
    // and a NUL. size 0 writes nothing.
    void Copy(char* destination, std::uint16_t size) const;
    // The text as a length-byte string of min(length + 1, size) bytes. size 0 writes nothing.
    void Copy(unsigned char* destination, std::uint16_t size) const;

    // The leading floating-point number (strtod in the "C" locale); 0 when none.
    explicit operator double() const;
    // An optional leading "-", then the decimal digits up to the first other character;
    // 0 without digits. Saturates at the limits of long.
    explicit operator long() const;
    // The four-character code: the first min(length, 4) characters at the end of four zero
    // bytes, read in memory order.
    explicit operator std::uint32_t() const;
    // True when every character is a decimal digit or a carriage return (empty: true).
    bool IsInteger() const;

    // The first position p >= start (0 counts as 1) at which the n pattern bytes compare
    // equal through the string's comparison; 0 when none.
    std::uint8_t Find(const void* pattern, std::uint8_t n, std::uint8_t start = 1) const;
    // The last such position p <= start; 0 when none, when start is 0 or the pattern is
    // longer than the text.
    std::uint8_t ReverseFind(const void* pattern, std::uint8_t n, std::uint8_t start = 255) const;
    bool BeginsWith(const void* bytes, std::uint8_t n) const;
    bool EndsWith(const void* bytes, std::uint8_t n) const;
    // The 1-based position, at or after start, at which the whole string occurs inside an
    // outside buffer; 0 when none, when start is 0, or when the buffer is shorter.
    std::size_t FindWithin(const void* bytes, std::size_t length, std::size_t start = 1) const;
    // The last such position at or before start.
    std::size_t ReverseFindWithin(const void* bytes, std::size_t length, std::size_t start) const;

    // Splits the text: white space separates; a letter starts an identifier of letters (and,
    // with `identifiersTakeDigits`, digits and "_"); a digit starts a number of digits; any
    // other byte is a token of its own.
    std::vector<ZoStr255> Tokenize(bool identifiersTakeDigits) const;
    // The index of the first token at or after `from` that compares equal to `token` through
    // token's comparison; tokens.size() + 1 when there is none.
    static std::size_t FindToken(const std::vector<ZoStr255>& tokens, std::size_t from, const ZoString& token);

    // Ordered through the left operand's comparison.
    friend bool operator<(const ZoString& a, const ZoString& b);

protected:
    ZoString(std::uint16_t capacity, unsigned char* buffer, StringCompareFunction compare = &CompareIgnoringCase);
    ZoString(const ZoString&) = delete;

    // Rebinds the string to another buffer (ZoStringRef).
    void Bind(std::uint16_t capacity, unsigned char* buffer, StringCompareFunction compare);

private:
    std::uint8_t MaxLength() const;
    const std::uint8_t* Chars() const { return buffer + 1; }
    void SetLength(std::size_t length);
    bool EqualAt(const std::uint8_t* at, const void* pattern, std::uint8_t n) const;

    unsigned char* buffer;
    StringCompareFunction compare;
    std::uint16_t capacity;
};

// A string with its own 257-byte buffer (length byte, 255 characters, one byte for the NUL).
class ZoStr255 : public ZoString {
public:
    ZoStr255();
    ZoStr255(const ZoStr255& other);
    ZoStr255(const ZoString& other);
    ZoStr255(const unsigned char* pstr);
    ZoStr255(const char* text);
    explicit ZoStr255(unsigned char c);
    explicit ZoStr255(char c);
    ZoStr255(const void* bytes, unsigned char n);
    explicit ZoStr255(long value);
    explicit ZoStr255(short value);
    ZoStr255(double value, char format, short precision);
    explicit ZoStr255(std::uint32_t code);

    ZoStr255& operator=(const ZoStr255& other);
    using ZoString::operator=;

private:
    mutable unsigned char storage[257];
};

// A string over a buffer that its caller owns; it owns nothing. Copies share the buffer.
class ZoStringRef : public ZoString {
public:
    // `capacity` is the size of the buffer in bytes, counting the length byte; the buffer's
    // content is the string.
    ZoStringRef(std::uint16_t capacity, unsigned char* buffer);
    ZoStringRef(const ZoStringRef& other);
    ZoStringRef& operator=(const ZoStringRef& other);
    using ZoString::operator=;
    void SetStringRef(std::uint16_t capacity, unsigned char* buffer);
};

// A new string: the left operand followed by the right one, clipped at 255 characters; it
// takes the left operand's comparison when that is a string.
ZoStr255 operator+(const ZoString& a, const ZoString& b);
ZoStr255 operator+(const ZoString& a, const unsigned char* b);
ZoStr255 operator+(const ZoString& a, unsigned char b);
ZoStr255 operator+(const unsigned char* a, const ZoString& b);
ZoStr255 operator+(unsigned char a, const ZoString& b);

// NUL-terminated Mac OS Roman strings of one, two and three bullets (byte 0xA5) and one
// ellipsis (byte 0xC9); each is built once and then returned from the same buffer.
const char* Bullet();
const char* DoubleBullet();
const char* TripleBullet();
const char* Ellipsis();
