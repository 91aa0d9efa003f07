/*
 * Tests the length-prefixed zlib form: four little-endian bytes of uncompressed length, then a
 * zlib stream. compress and appendCompressed write it and decompress reads it. Python's zlib acts
 * as an outside check that writes and reads the same bytes. Further tests pin down each way
 * decompress refuses input, with the error text it gives, the bound on stated lengths and the
 * check on expected first bytes. The last test covers the Blowfish form's padding and key rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "PythonOracle.h"
#include "core/ZoNSDataCategory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Puts a length in front of a stream in the same four-byte layout, lowest byte first, so a test
// can state any length, true or false.
Bytes withLength(std::uint32_t length, const Bytes& stream) {
    Bytes out = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// Uses zlib's one-shot compress at its default level, the bytes our compress must equal. The
// buffer is sized by compressBound and then shrunk to what was written.
Bytes zlibStream(const Bytes& data) {
    uLongf length = compressBound(data.size());
    Bytes out(length);
    EXPECT_EQ(::compress(out.data(), &length, data.data(), data.size()), Z_OK);
    out.resize(length);
    return out;
}

// The fixed seed keeps the inputs the same on every run: nothing, ten digits, repetitive XML text,
// random bytes that barely compress, and zeros that compress very well.
std::vector<Bytes> samples() {
    std::mt19937 rng(7);
    Bytes random(50000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "<param name=\"Pan\" dmx_channel=\"" + std::to_string(i) + "\"/>\n";
    return {Bytes{}, bytesOf("0123456789"), bytesOf(text), random, Bytes(200000, 0)};
}

} // namespace

// python3's zlib is the independent oracle: it writes the same bytes and reads ours back.
TEST(ZoNSDataCategory, CompressMatchesPythonZlib) {
    // Each sample gets three files: the input, our packed form, and a name for Python's packed
    // form. The script asserts our header equals the input size and that our stream inflates back
    // to the input, then writes its own packed form. Our compress must then give those bytes
    // exactly.
    oracle::TempDir dir;
    const auto inputs = samples();
    std::vector<std::string> args;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string in = dir.file("in" + std::to_string(i)), ours = dir.file("ours" + std::to_string(i));
        ASSERT_TRUE(oracle::writeFile(in, inputs[i]));
        ASSERT_TRUE(oracle::writeFile(ours, ZoNSDataCategory::compress(inputs[i])));
        args.push_back(in);
        args.push_back(ours);
        args.push_back(dir.file("theirs" + std::to_string(i)));
    }
    const auto result = oracle::runPython(dir, R"PY(
import struct, sys, zlib
a = sys.argv[1:]
for i in range(0, len(a), 3):
    data = open(a[i], 'rb').read()
    ours = open(a[i + 1], 'rb').read()
    (length,) = struct.unpack('<I', ours[:4])
    assert length == len(data), (length, len(data))
    assert zlib.decompress(ours[4:]) == data
    open(a[i + 2], 'wb').write(struct.pack('<I', len(data)) + zlib.compress(data))
print('ok')
)PY", args);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "ok\n");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Bytes theirs = oracle::readFile(dir.file("theirs" + std::to_string(i)));
        EXPECT_EQ(ZoNSDataCategory::compress(inputs[i]), theirs) << "sample " << i;
        EXPECT_EQ(ZoNSDataCategory::decompress(theirs), inputs[i]) << "sample " << i;
    }
}

TEST(ZoNSDataCategory, EmptyDataLayout) {
    // Empty input still gets four zero bytes and a full zlib stream of nothing. It reads back as a
    // present but empty vector, unlike the empty optional that marks failure.
    const Bytes packed = ZoNSDataCategory::compress(Bytes{});
    ASSERT_GT(packed.size(), 4u);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(packed.begin() + 4, packed.end()), zlibStream(Bytes{}));
    const auto back = ZoNSDataCategory::decompress(packed);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->empty());
}


// A bundle appends its compressed blocks after what it already holds: the bytes before stay as
// they were, and the appended ones are zlib's own, also when the stream outgrows the steps in
// which the output is written (random bytes barely compress).
TEST(ZoNSDataCategory, AppendedCompressionKeepsThePrefixAndMatchesZlib) {
    // 300000 random bytes make a stream that outgrows the output steps. The text repeats every 97
    // names, so it compresses well.
    std::mt19937 rng(11);
    Bytes random(300000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "<macro name=\"Strobe " + std::to_string(i % 97) + "\"/>\n";
    const Bytes prefix = bytesOf("PrfB header");
    for (const Bytes& data : {Bytes{}, random, bytesOf(text)}) {
        Bytes out = prefix;
        ZoNSDataCategory::appendCompressed(data, out);
        ASSERT_GE(out.size(), prefix.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(prefix.size())), prefix);
        const Bytes appended(out.begin() + static_cast<std::ptrdiff_t>(prefix.size()), out.end());
        // The appended bytes are exactly what compress gives on its own: the length header, then
        // zlib's default-level stream.
        EXPECT_EQ(appended, withLength(static_cast<std::uint32_t>(data.size()), zlibStream(data))) << data.size();
        EXPECT_EQ(ZoNSDataCategory::decompress(appended), data) << data.size();
    }
}
TEST(ZoNSDataCategory, DecompressRejectsBadInput) {
    const Bytes data = bytesOf("hello hello hello hello");
    const Bytes stream = zlibStream(data);
    const Bytes good = withLength(static_cast<std::uint32_t>(data.size()), stream);
    ASSERT_EQ(ZoNSDataCategory::decompress(good), data);

    // Cutting three bytes leaves the Adler-32 trailer incomplete. Flipping bits in the last byte
    // keeps the stream whole but makes its checksum wrong.
    Bytes truncated = good;
    truncated.resize(good.size() - 3);
    Bytes damaged = good;
    damaged[good.size() - 1] ^= 0x55;  // Adler-32 trailer
    Bytes garbage = withLength(5, bytesOf("not a zlib stream"));
    const struct {
        const char* what;
        Bytes input;
    } cases[] = {
        {"empty", Bytes{}},
        {"four bytes", Bytes{1, 0, 0, 0}},
        {"only a length", withLength(0, Bytes{})},
        {"stated length one short", withLength(static_cast<std::uint32_t>(data.size() - 1), stream)},
        {"stated length zero", withLength(0, stream)},
        {"truncated stream", truncated},
        {"damaged trailer", damaged},
        {"not zlib", garbage},
    };
    // A stated length of zero, or one short of the data, fails with a full stream, because
    // inflating yields more than the header promises. A lone length of 0 with no stream fails as
    // well.
    for (const auto& c : cases) EXPECT_EQ(ZoNSDataCategory::decompress(c.input), std::nullopt) << c.what;

    // A stated length larger than the data gives the data that is really there.
    EXPECT_EQ(ZoNSDataCategory::decompress(withLength(1000, stream)), data);
}

// A stated length is refused, before anything is inflated, when no zlib stream of the data's
// size could produce it (deflate spends at least two bits on a match of at most 258 bytes).
// zlib's own best ratio, on zeros at its highest level, stays inside the bound.
TEST(ZoNSDataCategory, DecompressRefusesLengthsNoStreamOfItsSizeCanHold) {
    // 8 MiB of zeros at level 9 is about zlib's best ratio. The check after it shows the ratio is
    // above 1000, close to the 1032 bound, so the bound must still let this stream through.
    const Bytes zeros(8 * 1024 * 1024, 0);
    uLongf length = compressBound(zeros.size());
    Bytes best(length);
    ASSERT_EQ(::compress2(best.data(), &length, zeros.data(), zeros.size(), 9), Z_OK);
    best.resize(length);
    ASSERT_GT(zeros.size(), 1000 * best.size());  // close to the bound
    EXPECT_EQ(ZoNSDataCategory::decompress(withLength(static_cast<std::uint32_t>(zeros.size()), best)), zeros);

    const Bytes small = bytesOf("tiny");
    const Bytes stream = zlibStream(small);
    // A deflate match covers at most 258 bytes and costs at least 2 bits, so each stream byte can
    // give at most 8 / 2 × 258 = 1032 bytes.
    const std::uint64_t bound = ZoNSDataCategory::largestInflatedLength(stream.size());
    EXPECT_EQ(bound, 1032 * stream.size());
    std::string error;
    // At the bound the stream is inflated (and gives what it holds); past it, nothing is.
    EXPECT_EQ(ZoNSDataCategory::decompress(withLength(static_cast<std::uint32_t>(bound), stream), UINT32_MAX, &error),
              small);
    // One past the bound, and the largest 32-bit length, are both refused with a message naming
    // the stated length and the stream's size. A maxLength of UINT32_MAX keeps the caller's own
    // limit out of the way.
    for (const std::uint64_t stated : {bound + 1, std::uint64_t{0xFFFFFFFFu}}) {
        EXPECT_EQ(ZoNSDataCategory::decompress(withLength(static_cast<std::uint32_t>(stated), stream), UINT32_MAX, &error),
                  std::nullopt);
        EXPECT_EQ(error, "the compressed data states an uncompressed length of " + std::to_string(stated) +
                             " bytes, more than a zlib stream of " + std::to_string(stream.size()) + " bytes can hold");
    }
}

// Data expected to begin with given bytes (a keyed archive's "bplist00") is checked on its
// first inflated bytes: anything else is refused there, however long it says it is.
TEST(ZoNSDataCategory, DecompressChecksTheFirstBytesBeforeTheRest) {
    const std::string magic = "bplist00";
    const Bytes archive = bytesOf(magic + std::string(5000, 'x'));
    const Bytes zeros(4 * 1024 * 1024, 0);
    // 4 MiB of zeros behind a true length is within the bound, so only the first-bytes check can
    // stop it.
    const Bytes bomb = withLength(static_cast<std::uint32_t>(zeros.size()), zlibStream(zeros));
    Bytes damagedAtOnce = withLength(static_cast<std::uint32_t>(archive.size()), zlibStream(archive));
    // Byte 4 is the first zlib header byte, just after the length, so zeroing it breaks the stream
    // at its very start.
    damagedAtOnce[4] = 0;  // the zlib header
    const struct {
        const char* what;
        Bytes input;
        const char* says;  // empty: read back as the archive
    } cases[] = {
        {"an archive", withLength(static_cast<std::uint32_t>(archive.size()), zlibStream(archive)), ""},
        {"zeros", bomb, "the uncompressed data does not begin with \"bplist00\""},
        {"shorter than the magic", withLength(3, zlibStream(bytesOf("bpl"))), "does not begin with \"bplist00\""},
        {"a stream that ends early", withLength(4000, zlibStream(bytesOf("bplis"))), "does not begin with \"bplist00\""},
        {"damaged in its first bytes", damagedAtOnce, "the compressed data is damaged: "},
    };
    for (const auto& c : cases) {
        std::string error;
        // The fourth argument is the expected start. A stream that inflates to fewer than eight
        // bytes, or ends early, fails that same check.
        const auto out = ZoNSDataCategory::decompress(c.input, UINT32_MAX, &error, magic);
        if (*c.says == 0) {
            EXPECT_EQ(out, archive) << c.what << ": " << error;
        } else {
            EXPECT_EQ(out, std::nullopt) << c.what;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        }
    }
    // Without the expected start the zeros are data like any other.
    EXPECT_EQ(ZoNSDataCategory::decompress(bomb), zeros);
}

TEST(ZoNSDataCategory, DecompressOfOutsideDataSaysWhyItFails) {
    const Bytes data = bytesOf("hello hello hello hello");
    const Bytes stream = zlibStream(data);
    const Bytes good = withLength(static_cast<std::uint32_t>(data.size()), stream);
    Bytes damaged = good;
    // Byte 6 is the first byte after the two-byte zlib header, so flipping it damages the deflate
    // data rather than the header or trailer.
    damaged[6] ^= 0xFF;
    const struct {
        const char* what;
        Bytes input;
        std::size_t maxLength;
        const char* says;
    } cases[] = {
        {"too short", Bytes{1, 0, 0, 0}, 100, "4 bytes long, too short"},
        {"over the limit", good, data.size() - 1, "states an uncompressed length of 23 bytes, more than the 22 bytes"},
        {"more than stated", withLength(static_cast<std::uint32_t>(data.size() - 1), stream), 100,
         "holds more than the 22 bytes it states"},
        {"cut off", Bytes(good.begin(), good.end() - 3), 100, "ends before its zlib stream does (byte "},
        {"damaged", damaged, 100, "is damaged: "},
    };
    for (const auto& c : cases) {
        std::string error;
        // With a maxLength of 22 the stated 23 bytes are over the limit. With 100 the limit never
        // interferes, so the other faults show.
        EXPECT_EQ(ZoNSDataCategory::decompress(c.input, c.maxLength, &error), std::nullopt) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // The limit is inclusive: a stated length equal to maxLength is accepted, and success leaves
    // the error string empty.
    EXPECT_EQ(ZoNSDataCategory::decompress(good, data.size(), &error), data);
    EXPECT_EQ(error, "");

}

TEST(ZoNSDataCategory, BlowfishDataForm) {
    // Thirteen bytes is not a multiple of eight, so the sealed form is padded to 16 bytes, the
    // next 8-byte block.
    const Bytes data = bytesOf("thirteen byte");
    ASSERT_EQ(data.size(), 13u);
    const auto sealed = ZoNSDataCategory::encryptUsingBlowfishKey(data, "key");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 16u);
    EXPECT_NE(Bytes(sealed->begin(), sealed->begin() + 13), data);
    const auto opened = ZoNSDataCategory::decryptUsingBlowfishKey(*sealed, "key");
    Bytes padded = data;
    padded.resize(16, 0);
    // The sealed form holds no length, so decryption gives back the three zero bytes of padding as
    // well.
    EXPECT_EQ(opened, padded);
    EXPECT_NE(ZoNSDataCategory::decryptUsingBlowfishKey(*sealed, "other"), padded);

    // Only the first 8 characters of the key count.
    EXPECT_EQ(ZoNSDataCategory::encryptUsingBlowfishKey(data, "abcdefgh"),
              ZoNSDataCategory::encryptUsingBlowfishKey(data, "abcdefghXYZ"));
    EXPECT_NE(ZoNSDataCategory::encryptUsingBlowfishKey(data, "abcdefg"),
              ZoNSDataCategory::encryptUsingBlowfishKey(data, "abcdefgh"));

    // Empty data seals to empty data. An empty key, or a key with a non-ASCII byte, gives no
    // result.
    EXPECT_EQ(ZoNSDataCategory::encryptUsingBlowfishKey(Bytes{}, "key"), Bytes{});
    EXPECT_EQ(ZoNSDataCategory::encryptUsingBlowfishKey(data, ""), std::nullopt);
    EXPECT_EQ(ZoNSDataCategory::encryptUsingBlowfishKey(data, "cl\xC3\xA9"), std::nullopt);
    EXPECT_EQ(ZoNSDataCategory::decryptUsingBlowfishKey(data, ""), std::nullopt);
}
