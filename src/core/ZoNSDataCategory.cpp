#include "core/ZoNSDataCategory.h"

#include <algorithm>
#include <climits>
#include <new>

#include <zlib.h>

#include "core/ZoBlowfish.h"

namespace {

// Decompressed output grows by at most this much beyond what the stream has produced.
constexpr std::size_t kMinimumStep = 64 * 1024;
constexpr std::size_t kMaximumStep = 8 * 1024 * 1024;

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
    if (data.size() > UINT32_MAX) throw ZoDataCompressionError("Data Too Long");
    // 1.5 times the input (at least 1024) always exceeds zlib's bound for it.
    const auto capacity = std::max<std::size_t>(static_cast<std::size_t>(1.5 * static_cast<double>(data.size())), 1024);
    std::vector<std::uint8_t> work;
    try {
        work.resize(capacity + 4);
    } catch (const std::bad_alloc&) {
        throw ZoDataCompressionError("Buffer Allocation Failed");
    }
    uLongf compressedLength = capacity;
    const int rc = ::compress(work.data() + 4, &compressedLength, data.data(), data.size());
    if (rc != Z_OK) throw ZoDataCompressionError("Error: " + std::to_string(rc));
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) work[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    work.resize(4 + compressedLength);
    work.shrink_to_fit();
    return work;
}

std::optional<std::vector<std::uint8_t>> ZoNSDataCategory::decompress(std::span<const std::uint8_t> data) {
    if (data.size() <= 4) return std::nullopt;
    const std::size_t stated = readLittleEndian32(data.data());

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    const std::uint8_t* input = data.data() + 4;
    std::size_t inputLeft = data.size() - 4;
    // Output goes into chunks that grow with what was produced (never beyond a bounded step
    // or the stated length), joined once at the end: growing one buffer step by step would
    // copy everything produced so far at every step.
    std::vector<std::vector<std::uint8_t>> full;
    std::vector<std::uint8_t> out;
    std::size_t inChunk = 0;
    std::size_t produced = 0;
    std::uint8_t probe = 0;
    try {
        for (;;) {
            if (zs.avail_in == 0 && inputLeft > 0) {
                const auto chunk = static_cast<uInt>(std::min<std::size_t>(inputLeft, UINT_MAX));
                zs.next_in = const_cast<Bytef*>(input);
                zs.avail_in = chunk;
                input += chunk;
                inputLeft -= chunk;
            }
            bool probing = false;
            if (produced == stated) {
                // All the stated bytes are there: one more byte of output means the stream
                // holds more than it says.
                zs.next_out = &probe;
                zs.avail_out = 1;
                probing = true;
            } else {
                if (inChunk == out.size()) {
                    if (!out.empty()) full.push_back(std::move(out));
                    const std::size_t step = std::clamp(produced, kMinimumStep, kMaximumStep);
                    out = std::vector<std::uint8_t>(std::min(stated - produced, step));
                    inChunk = 0;
                }
                zs.next_out = out.data() + inChunk;
                zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - inChunk, UINT_MAX));
            }
            const uInt room = zs.avail_out;
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (probing) {
                if (zs.avail_out == 0) return std::nullopt;
            } else {
                produced += room - zs.avail_out;
                inChunk += room - zs.avail_out;
            }
            if (rc == Z_STREAM_END) break;
            if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inputLeft == 0) return std::nullopt;  // truncated
            if (rc != Z_OK && rc != Z_BUF_ERROR) return std::nullopt;
        }
        out.resize(inChunk);
        if (full.empty()) return out;
        std::vector<std::uint8_t> whole;
        whole.reserve(produced);
        for (const auto& chunk : full) whole.insert(whole.end(), chunk.begin(), chunk.end());
        whole.insert(whole.end(), out.begin(), out.end());
        return whole;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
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
