/*
 * Checks ZoBlowfish against published fixed-key and variable-key test vectors, using the word form
 * of encipher and decipher. The byte-buffer form Encode and Decode is checked to read
 * little-endian halves, zero-pad the last block to a multiple of 8, work in place and never write
 * past its output length. Further tests cover keying: rekeying fully replaces the old key, only 72
 * key bytes count, blocks are independent, and a null or empty key is rejected. The last test
 * checks that DumpArrays prints its tables at most once per object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ZoBlowfish.h"

namespace {

// Reads two hex digits at a time; a trailing odd digit is ignored.
std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::uint32_t bigEndianWord(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Enciphers a block written as 16 hex digits (halves big-endian, as the vectors write them)
// and checks the way back.
void checkVector(const std::vector<std::uint8_t>& key, const std::string& clear, const std::string& cipher) {
    // Each vector uses a freshly keyed object, so no state carries over from the previous vector.
    ZoBlowfish bf;
    ASSERT_TRUE(bf.Initialize(key.data(), static_cast<int>(key.size())));
    const auto c = hex(clear);
    const auto expected = hex(cipher);
    std::uint32_t l = bigEndianWord(c, 0), r = bigEndianWord(c, 4);
    // Deciphering the result must restore both halves exactly, which checks the inverse as well as
    // the forward direction.
    bf.Blowfish_encipher(&l, &r);
    EXPECT_EQ(l, bigEndianWord(expected, 0)) << clear;
    EXPECT_EQ(r, bigEndianWord(expected, 4)) << clear;
    bf.Blowfish_decipher(&l, &r);
    EXPECT_EQ(l, bigEndianWord(c, 0));
    EXPECT_EQ(r, bigEndianWord(c, 4));
}

} // namespace

// Eric Young's published test vectors: key, clear and cipher bytes.
TEST(ZoBlowfish, EricYoungEcbVectors) {
    // Each row holds the key, clear block and cipher block as 16 hex digits.
    const char* vectors[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    // Keys are turned into bytes in written order, while clear and cipher text are read as two
    // big-endian 32-bit halves.
    for (const auto& v : vectors) checkVector(hex(v[0]), v[1], v[2]);
}

// The set_key vectors: one clear block under the first 1 to 24 bytes of one key.
TEST(ZoBlowfish, EricYoungVariableKeyLengthVectors) {
    // Prefixes of this 24-byte key from 1 to 24 bytes are each matched with ciphers[n - 1].
    const auto key = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* ciphers[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
        "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
        "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    for (std::size_t n = 1; n <= key.size(); ++n)
        checkVector(std::vector<std::uint8_t>(key.begin(), key.begin() + static_cast<long>(n)), "FEDCBA9876543210", ciphers[n - 1]);
}

TEST(ZoBlowfish, ByteBuffersUseLittleEndianHalvesAndZeroPadding) {
    ZoBlowfish bf;
    const unsigned char key[] = "secret";
    ASSERT_TRUE(bf.Initialize(key, 6));
    // Output length is the input rounded up to whole 8-byte blocks: 1 gives 8, 8 stays 8, 9 gives
    // 16, and 0 gives 0.
    EXPECT_EQ(ZoBlowfish::GetOutputLength(0), 0u);
    EXPECT_EQ(ZoBlowfish::GetOutputLength(1), 8u);
    EXPECT_EQ(ZoBlowfish::GetOutputLength(8), 8u);
    EXPECT_EQ(ZoBlowfish::GetOutputLength(9), 16u);

    // One block through the buffer form equals the word form on little-endian halves.
    const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t out[8];
    EXPECT_EQ(bf.Encode(block, out, 8), 8u);
    // Bytes 1 to 4 read little-endian give 0x04030201, which is how Encode is expected to load the
    // left half.
    std::uint32_t l = 0x04030201, r = 0x08070605;
    bf.Blowfish_encipher(&l, &r);
    const std::uint8_t expected[8] = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l >> 8),
                                      static_cast<std::uint8_t>(l >> 16), static_cast<std::uint8_t>(l >> 24),
                                      static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                                      static_cast<std::uint8_t>(r >> 16), static_cast<std::uint8_t>(r >> 24)};
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);

    // Lengths 1 to 17 cover a partial single block, an exact block, and partial second and third
    // blocks.
    for (std::size_t n = 1; n <= 17; ++n) {
        std::vector<std::uint8_t> data(n);
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
        const std::size_t total = ZoBlowfish::GetOutputLength(n);
        // Four guard bytes of 0xEE after the output show any write past the rounded-up length.
        std::vector<std::uint8_t> apart(total + 4, 0xEE);
        EXPECT_EQ(bf.Encode(data.data(), apart.data(), n), total);
        EXPECT_EQ(apart[total], 0xEE) << "wrote past the output length";
        // In place gives the same bytes.
        std::vector<std::uint8_t> inPlace(total, 0x55);
        std::memcpy(inPlace.data(), data.data(), n);
        bf.Encode(inPlace.data(), inPlace.data(), n);
        EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), apart.begin()));
        // Deciphering gives the data followed by the zero bytes of the padding.
        std::vector<std::uint8_t> back(total);
        // Decode returns the full padded length, not the original data length, so callers must
        // keep n themselves.
        EXPECT_EQ(bf.Decode(apart.data(), back.data(), total), total);
        std::vector<std::uint8_t> padded = data;
        padded.resize(total, 0);
        EXPECT_EQ(back, padded) << n;
        bf.Decode(inPlace.data(), inPlace.data(), total);
        EXPECT_EQ(inPlace, padded);
    }
}

TEST(ZoBlowfish, KeyingRules) {
    const unsigned char a[] = "alpha key";
    const unsigned char b[] = "bravo";
    ZoBlowfish first, second, rekeyed;
    first.Initialize(a, 9);
    second.Initialize(a, 9);
    rekeyed.Initialize(b, 5);
    // Keying "bravo" first and then "alpha key" must give the same results as keying "alpha key"
    // once, so Initialize leaves nothing of the earlier key behind.
    rekeyed.Initialize(a, 9);
    const std::uint8_t data[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    std::uint8_t x[16], y[16], z[16];
    first.Encode(data, x, 16);
    second.Encode(data, y, 16);
    rekeyed.Encode(data, z, 16);
    EXPECT_EQ(std::memcmp(x, y, 16), 0);
    EXPECT_EQ(std::memcmp(x, z, 16), 0);
    // Identical clear blocks give identical cipher blocks (no chaining).
    const std::uint8_t twice[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    // Both 8-byte halves are equal, so their cipher blocks must be equal.
    first.Encode(twice, x, 16);
    EXPECT_EQ(std::memcmp(x, x + 8, 8), 0);

    // Only the first 72 key bytes count.
    std::vector<unsigned char> longKey(100);
    for (std::size_t i = 0; i < longKey.size(); ++i) longKey[i] = static_cast<unsigned char>(i * 7 + 1);
    std::vector<unsigned char> otherTail = longKey;
    // Byte 80 lies beyond the first 72, so flipping it must not change the output.
    otherTail[80] ^= 0xFF;
    ZoBlowfish k1, k2, k3;
    k1.Initialize(longKey.data(), 100);
    k2.Initialize(longKey.data(), 72);
    k3.Initialize(otherTail.data(), 100);
    k1.Encode(data, x, 16);
    k2.Encode(data, y, 16);
    k3.Encode(data, z, 16);
    EXPECT_EQ(std::memcmp(x, y, 16), 0);
    EXPECT_EQ(std::memcmp(x, z, 16), 0);

    ZoBlowfish unkeyed;
    // A null key and a zero length both make Initialize return false.
    EXPECT_FALSE(unkeyed.Initialize(nullptr, 4));
    EXPECT_FALSE(unkeyed.Initialize(a, 0));
}

TEST(ZoBlowfish, DumpArraysOnce) {
    ZoBlowfish bf;
    // Captures stdout so that the printed tables can be compared as text.
    testing::internal::CaptureStdout();
    bf.DumpArrays();
    bf.DumpArrays();
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with start 0 checks that the output begins with the header.
    EXPECT_EQ(out.rfind("\n\n\n----------  ZoBlowFish Arrays ----------------\n", 0), 0u);
    EXPECT_EQ(out.find("S Block: 0\nD1310BA6  98DFB5AC  2FFD72DB  D01ADFB7  \n"), out.find("S Block: 0"));
    EXPECT_NE(out.find("P Block \n243F6A88  85A308D3"), std::string::npos);
    // Finding the header only once shows that the second DumpArrays call printed nothing.
    EXPECT_EQ(out.find("ZoBlowFish Arrays"), out.rfind("ZoBlowFish Arrays"));
}
