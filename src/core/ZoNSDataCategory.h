#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when data cannot be compressed. name() is "NSData Compression Failed"; reason() is
// "Buffer Allocation Failed", "Error: <zlib result code>", or "Data Too Long" for data whose
// length does not fit the 32-bit length field.
class DataCompressionError : public std::runtime_error {
public:
    explicit DataCompressionError(const std::string& reason);
    static const char* name() { return "NSData Compression Failed"; }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Operations on byte data: compression in the system's layout and the Blowfish obfuscation.
// None changes its input.
class ZoNSDataCategory {
public:
    // The compressed-data layout: the uncompressed length as a 32-bit little-endian value,
    // then one zlib stream as zlib's compress() writes it at its default level. Throws
    // DataCompressionError on failure.
    static std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data);
    // The same bytes, appended to `out` (a bundle being built). Room for zlib's bound is
    // reserved first, and `out` grows through it step by step as the stream is written, so
    // nothing is zero-filled ahead and nothing is copied afterwards (the unused room stays
    // reserved). Throws DataCompressionError on failure, leaving `out` as it was.
    static void appendCompressed(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

    // The inverse of compress(). None for input of 4 bytes or fewer, a damaged or truncated
    // stream, a stream that holds more than the stated length, or a stated length that no zlib
    // stream of the data's size can produce (largestInflatedLength). The output is inflated into
    // one buffer of the stated length; its memory is touched only as the stream fills it, so a
    // stream that ends early costs what it produced.
    static std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data);
    // The same for data from outside: a stated length above maxLength is refused before
    // anything is inflated, and so is data whose first bytes are not expectedStart (when given,
    // at most 16 bytes): those are inflated and checked before room is made for the rest. On
    // failure *error (when given) says why, with the byte offset where the stream is damaged or
    // ends.
    static std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data,
                                                               std::size_t maxLength, std::string* error,
                                                               std::string_view expectedStart = {});

    // Deflate spends at least two bits on a match of at most 258 bytes, so a zlib stream of n
    // bytes inflates to at most 1032 n bytes.
    static constexpr std::uint64_t kMaxInflationRatio = 1032;
    static std::uint64_t largestInflatedLength(std::size_t compressedLength);

    // The largest uncompressed profile XML that readers of outside data accept (a binary
    // profile's XML, a profile inside a bundle); real profiles are far below it.
    static constexpr std::size_t kMaxProfileXMLLength = 64u * 1024 * 1024;

    // Blowfish over 8-byte blocks (ZoBlowfish::Encode) keyed with the first 8 characters of
    // the key; the result is the data's length rounded up to a multiple of 8, the last block
    // completed with zero bytes. Empty data gives empty data. None for an empty key or one
    // with characters outside ASCII.
    static std::optional<std::vector<std::uint8_t>> encryptUsingBlowfishKey(std::span<const std::uint8_t> data,
                                                                           std::string_view key);
    // The inverse, keyed the same way; the result has the input's length (the zero bytes
    // added by enciphering stay at the end).
    static std::optional<std::vector<std::uint8_t>> decryptUsingBlowfishKey(std::span<const std::uint8_t> data,
                                                                           std::string_view key);

private:
    static std::optional<std::vector<std::uint8_t>> inflateLimited(std::span<const std::uint8_t> data,
                                                                   std::size_t maxLength, std::string* error,
                                                                   std::string_view expectedStart);
};
