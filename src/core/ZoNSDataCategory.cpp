#include "core/ZoNSDataCategory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include <zlib.h>

#include "core/ZoAllocation.h"
#include "core/ZoBlowfish.h"

namespace {

// Decompressed output is inflated into pieces of this size range: each new piece is as large as
// what has been produced so far, within these bounds.
constexpr std::size_t kMinimumStep = 64 * 1024;
constexpr std::size_t kMaximumStep = 8 * 1024 * 1024;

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

ZoDataCompressionError::ZoDataCompressionError(const std::string& reason)
    : std::runtime_error(std::string(name()) + ": " + reason), reason_(reason) {}

std::vector<std::uint8_t> ZoNSDataCategory::compress(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    appendCompressed(data, out);
    return out;
}

void ZoNSDataCategory::appendCompressed(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    if (data.size() > UINT32_MAX) throw ZoDataCompressionError("Data Too Long");
    // zlib's compress() at its default level, as one deflate stream: the same bytes.
    z_stream zs{};
    int rc = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw ZoDataCompressionError("Error: " + std::to_string(rc));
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
        throw ZoDataCompressionError("Buffer Allocation Failed");
    }
    if (rc != Z_STREAM_END) {
        out.resize(start);
        throw ZoDataCompressionError("Error: " + std::to_string(rc));
    }
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decompress(std::span<const std::uint8_t> data) {
    return decompress(data, UINT32_MAX, nullptr);
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decompress(std::span<const std::uint8_t> data,
                                                                    std::size_t maxLength, std::string* error) {
    // Nothing is thrown: memory running out is one more reason to give no data.
    try {
        return inflateLimited(data, maxLength, error);
    } catch (const std::bad_alloc&) {
        try {
            if (error) *error = "out of memory while decompressing";
        } catch (const std::bad_alloc&) {
        }
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::inflateLimited(std::span<const std::uint8_t> data,
                                                                        std::size_t maxLength, std::string* error) {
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

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return failure("out of memory while decompressing");
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    // The output is inflated into pieces that grow with what the stream has produced so far
    // (never beyond the stated length), and joined once at the end: time and memory follow the
    // real output, whatever length the data states.
    struct Piece {
        std::unique_ptr<std::uint8_t, decltype(&std::free)> bytes;
        std::size_t size;
    };
    std::vector<Piece> pieces;
    const std::uint8_t* input = data.data() + 4;
    std::size_t inputLeft = data.size() - 4;
    std::size_t produced = 0;
    std::size_t room = 0;  // free bytes at the end of the last piece
    std::uint8_t probe = 0;
    for (;;) {
        if (zs.avail_in == 0 && inputLeft > 0) {
            const auto chunk = static_cast<uInt>(std::min<std::size_t>(inputLeft, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(input);
            zs.avail_in = chunk;
            input += chunk;
            inputLeft -= chunk;
        }
        const bool probing = produced == stated;
        if (probing) {
            // All the stated bytes are there: one more byte of output means the stream holds
            // more than it says.
            zs.next_out = &probe;
            zs.avail_out = 1;
        } else {
            if (room == 0) {
                const std::size_t size = std::min(stated - produced, std::clamp(produced, kMinimumStep, kMaximumStep));
                auto* bytes = static_cast<std::uint8_t*>(ZoAllocation::Allocate(size));
                if (!bytes) return failure("out of memory while decompressing " + std::to_string(stated) + " bytes");
                pieces.push_back(Piece{{bytes, &std::free}, 0});
                room = size;
            }
            Piece& last = pieces.back();
            zs.next_out = last.bytes.get() + last.size;
            zs.avail_out = static_cast<uInt>(std::min<std::size_t>(room, UINT_MAX));
        }
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t written = before - zs.avail_out;
        if (probing) {
            if (written) return failure("the compressed data holds more than the " + std::to_string(stated) +
                                        " bytes it states");
        } else {
            pieces.back().size += written;
            room -= written;
            produced += written;
        }
        if (rc == Z_STREAM_END) break;
        const std::string at = " (byte " + std::to_string(4 + zs.total_in) + " of " + std::to_string(data.size()) + ")";
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inputLeft == 0)
            return failure("the compressed data ends before its zlib stream does" + at);
        if (rc == Z_MEM_ERROR) return failure("out of memory while decompressing " + std::to_string(stated) + " bytes");
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return failure(std::string("the compressed data is damaged: ") + (zs.msg ? zs.msg : "zlib error") + at);
    }
    std::vector<std::uint8_t> out;
    out.reserve(produced);
    for (const Piece& piece : pieces) out.insert(out.end(), piece.bytes.get(), piece.bytes.get() + piece.size);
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
