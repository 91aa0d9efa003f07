#include "core/ZoNSDataCategory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "core/ZoBlowfish.h"

namespace {

// Decompressed output is made ready and inflated in steps of this size (each zeroed just before
// zlib fills it, while it is still in the cache).
constexpr std::size_t kInflateStep = 256 * 1024;

// Compressed output is written in steps of this size, each zeroed just before deflate fills it.
constexpr std::size_t kCompressStep = 64 * 1024;

std::uint32_t readLittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Keys the cipher with the first 8 characters of an ASCII key; false for any other key.
bool keyCipher(ZoBlowfish& cipher, std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    const std::string_view used = key.substr(0, 8);
    return cipher.Initialize(reinterpret_cast<const unsigned char*>(used.data()), static_cast<int>(used.size()));
}

} // namespace

DataCompressionError::DataCompressionError(const std::string& reason)
    : std::runtime_error(std::string(name()) + ": " + reason), reason_(reason) {}

std::vector<std::uint8_t> ZoNSDataCategory::compress(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    appendCompressed(data, out);
    return out;
}

void ZoNSDataCategory::appendCompressed(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    if (data.size() > UINT32_MAX) throw DataCompressionError("Data Too Long");
    // zlib's compress() at its default level, as one deflate stream: the same bytes.
    z_stream zs{};
    int rc = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw DataCompressionError("Error: " + std::to_string(rc));
    struct End {
        z_stream* zs;
        ~End() { deflateEnd(zs); }
    } end{&zs};
    const std::size_t start = out.size();
    try {
        out.reserve(start + 4 + deflateBound(&zs, static_cast<uLong>(data.size())));
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        zs.next_in = const_cast<Bytef*>(data.data());
        zs.avail_in = static_cast<uInt>(data.size());
        do {
            // The bound leaves room for the whole stream; a step past it would only cost a copy.
            const std::size_t room = out.capacity() - out.size();
            const std::size_t step = room ? std::min(room, kCompressStep) : kCompressStep;
            const std::size_t at = out.size();
            out.resize(at + step);
            zs.next_out = out.data() + at;
            zs.avail_out = static_cast<uInt>(step);
            rc = deflate(&zs, Z_FINISH);
            out.resize(at + step - zs.avail_out);
        } while (rc == Z_OK);
    } catch (const std::bad_alloc&) {
        out.resize(start);
        throw DataCompressionError("Buffer Allocation Failed");
    }
    if (rc != Z_STREAM_END) {
        out.resize(start);
        throw DataCompressionError("Error: " + std::to_string(rc));
    }
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decompress(std::span<const std::uint8_t> data) {
    return decompress(data, UINT32_MAX, nullptr);
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decompress(std::span<const std::uint8_t> data,
                                                                    std::size_t maxLength, std::string* error,
                                                                    std::string_view expectedStart) {
    // Nothing is thrown: memory running out is one more reason to give no data.
    try {
        return inflateLimited(data, maxLength, error, expectedStart);
    } catch (const std::bad_alloc&) {
        try {
            if (error) *error = "out of memory while decompressing";
        } catch (const std::bad_alloc&) {
        }
        return std::nullopt;
    }
}

std::uint64_t ZoNSDataCategory::largestInflatedLength(std::size_t compressedLength) {
    return std::uint64_t{compressedLength} * kMaxInflationRatio;
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::inflateLimited(std::span<const std::uint8_t> data,
                                                                        std::size_t maxLength, std::string* error,
                                                                        std::string_view expectedStart) {
    const auto failure = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (data.size() <= 4)
        return failure("the compressed data is " + std::to_string(data.size()) +
                       " bytes long, too short for its 4-byte length and a zlib stream");
    const std::size_t stated = readLittleEndian32(data.data());
    if (stated > maxLength)
        return failure("the compressed data states an uncompressed length of " + std::to_string(stated) +
                       " bytes, more than the " + std::to_string(maxLength) + " bytes accepted here");
    // The stated length decides the one buffer below, so it must be one that the stream could
    // really produce.
    if (stated > largestInflatedLength(data.size() - 4))
        return failure("the compressed data states an uncompressed length of " + std::to_string(stated) +
                       " bytes, more than a zlib stream of " + std::to_string(data.size() - 4) + " bytes can hold");

    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(data.data() + 4);
    const std::uint8_t* const inputEnd = data.data() + data.size();
    if (inflateInit(&zs) != Z_OK) return failure("out of memory while decompressing");
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    // Inflates into [out, out + room) until the room is full or the stream ends; the bytes
    // written, or a failure.
    const auto inflateInto = [&](std::uint8_t* out, std::size_t room, bool& ended,
                                 std::string& why) -> std::size_t {
        std::size_t written = 0;
        while (written < room && !ended) {
            if (zs.avail_in == 0)
                zs.avail_in = static_cast<uInt>(std::min<std::size_t>(static_cast<std::size_t>(inputEnd - zs.next_in), UINT_MAX));
            zs.next_out = out + written;
            zs.avail_out = static_cast<uInt>(std::min<std::size_t>(room - written, UINT_MAX));
            const uInt before = zs.avail_out;
            const int rc = inflate(&zs, Z_NO_FLUSH);
            written += before - zs.avail_out;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            const auto at = [&] {
                return " (byte " + std::to_string(4 + zs.total_in) + " of " + std::to_string(data.size()) + ")";
            };
            if (rc == Z_BUF_ERROR && zs.avail_in == 0 && zs.next_in == inputEnd) {
                why = "the compressed data ends before its zlib stream does" + at();
                break;
            }
            if (rc == Z_MEM_ERROR) {
                why = "out of memory while decompressing " + std::to_string(stated) + " bytes";
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                why = std::string("the compressed data is damaged: ") + (zs.msg ? zs.msg : "zlib error") + at();
                break;
            }
        }
        return written;
    };

    bool ended = false;
    std::string why;
    // The first bytes are inflated alone and checked before room is made for the rest.
    std::uint8_t head[16];
    std::size_t headLength = 0;
    if (!expectedStart.empty()) {
        const std::size_t want = std::min(expectedStart.size(), sizeof head);
        headLength = inflateInto(head, std::min(want, stated), ended, why);
        if (!why.empty()) return failure(why);
        if (headLength < want || std::memcmp(head, expectedStart.data(), want) != 0)
            return failure("the uncompressed data does not begin with \"" + std::string(expectedStart.substr(0, want)) +
                           "\"");
    }

    // One buffer of the stated length, which the stream fills step by step (each step is
    // zeroed just before zlib writes it, so untouched room costs no memory): the peak is the
    // stated length, and nothing is copied afterwards.
    std::vector<std::uint8_t> out;
    try {
        out.reserve(stated);
    } catch (const std::bad_alloc&) {
        return failure("out of memory while decompressing " + std::to_string(stated) + " bytes");
    }
    out.insert(out.end(), head, head + headLength);
    while (!ended && out.size() < stated) {
        const std::size_t at = out.size();
        const std::size_t step = std::min(stated - at, kInflateStep);
        out.resize(at + step);
        const std::size_t written = inflateInto(out.data() + at, step, ended, why);
        out.resize(at + written);
        if (!why.empty()) return failure(why);
    }
    if (!ended) {
        // All the stated bytes are there: one more byte of output means the stream holds more
        // than it says.
        std::uint8_t probe = 0;
        if (inflateInto(&probe, 1, ended, why) > 0)
            return failure("the compressed data holds more than the " + std::to_string(stated) + " bytes it states");
        if (!why.empty()) return failure(why);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::encryptUsingBlowfishKey(std::span<const std::uint8_t> data,
                                                                                 std::string_view key) {
    ZoBlowfish cipher;
    if (!keyCipher(cipher, key)) return std::nullopt;
    std::vector<std::uint8_t> out(ZoBlowfish::GetOutputLength(data.size()));
    if (!data.empty()) cipher.Encode(data.data(), out.data(), data.size());
    return out;
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decryptUsingBlowfishKey(std::span<const std::uint8_t> data,
                                                                                 std::string_view key) {
    ZoBlowfish cipher;
    if (!keyCipher(cipher, key)) return std::nullopt;
    std::vector<std::uint8_t> out(data.begin(), data.end());
    if (!out.empty()) cipher.Decode(out.data(), out.data(), out.size());
    return out;
}
