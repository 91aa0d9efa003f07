/*
 * Exercises the two fixed-size bit sets, ZoChannelBits and ZoDMXBits, mostly through one typed
 * suite that runs every case on both types, plus a few type-specific tests. Bits sit
 * most-significant-first within each byte, so helpers read the raw words as bytes to check the
 * layout and to check that padding bits above kBitCount stay zero after whole-set operations.
 * Random sets are compared with std::bitset, and the run-length form is round-tripped.
 * Out-of-range calls go to per-type static error counters, which the fixture resets around each
 * test while a log capture collects the reported lines.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoLog.h"
#include "platform/SystemLog.h"

namespace {

// Reads the word array in memory order, so the byte checks below depend on how the words are laid
// out in memory, not on their numeric values.
const std::uint8_t* bytesOf(const std::uint32_t* words) { return reinterpret_cast<const std::uint8_t*>(words); }

// Duplicate indices are harmless because Set with true is idempotent.
template <class Bits>
Bits withBits(std::initializer_list<int> indices) {
    Bits b;
    for (int i : indices) b.Set(i, true);
    return b;
}

// FirstBit and NextBit return -1 when no bit is left, which ends the loop, so the result is
// ascending and empty for an empty set.
template <class Bits>
std::vector<int> indicesOf(const Bits& b) {
    std::vector<int> out;
    for (int i = b.FirstBit(); i >= 0; i = b.NextBit(i)) out.push_back(i);
    return out;
}

template <class Bits>
std::string dump(const Bits& b) {
    std::ostringstream out;
    b.DoDump(out);
    return out.str();
}

// Checks that no padding bit above the last valid bit is set.
template <class Bits>
bool paddingClear(const Bits& b) {
    // The mask 0x80 >> (i % 8) follows the top-bit-first layout checked in
    // BitZeroIsTopBitOfFirstByte; for example, i = 10 tests byte 1 with mask 0x20.
    const std::uint8_t* bytes = bytesOf(b.GetBits());
    for (int i = Bits::kBitCount; i < Bits::kWordCount * 32; ++i) {
        if (bytes[i / 8] & (0x80 >> (i % 8))) return false;
    }
    return true;
}

// Resets both error counters around a test and keeps the log lines.
class BitsErrors : public ::testing::Test {
protected:
    // The error counters are static per type, so without this reset, errors from earlier tests
    // would change the exact counts expected below.
    void SetUp() override {
        ZoChannelBits::ResetErrorCount();
        ZoDMXBits::ResetErrorCount();
    }
    // Resetting again on the way out leaves zero counters for tests that do not use this fixture.
    void TearDown() override { SetUp(); }
    // Holds the log lines written while the fixture lives, so tests can compare the exact error
    // messages.
    platform::ScopedLogCapture log;
};

// Derives from BitsErrors so every typed test also starts with zeroed counters and a fresh log
// capture.
template <class Bits>
class BitSets : public BitsErrors {};
using BitSetTypes = ::testing::Types<ZoChannelBits, ZoDMXBits>;
TYPED_TEST_SUITE(BitSets, BitSetTypes);

} // namespace

// Bit 0 gives byte 0 the value 0x80, while bits 8 and 15 fall in byte 1 as 0x80 and 0x01, which
// together make 0x81.
TYPED_TEST(BitSets, BitZeroIsTopBitOfFirstByte) {
    const auto b = withBits<TypeParam>({0, 8, 15});
    const std::uint8_t* bytes = bytesOf(b.GetBits());
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x81);
    EXPECT_EQ(bytes[2], 0x00);
}

// SetBits is fed all-ones words, padding included, so this only passes if SetBits masks the
// padding off and still reports kWordCount words taken.
TYPED_TEST(BitSets, WholeSetOperationsKeepPaddingClear) {
    constexpr int N = TypeParam::kBitCount;
    TypeParam all;
    all.SetAll();
    EXPECT_EQ(all.CountBits(), N);
    EXPECT_EQ(all.LastBit(), N - 1);
    EXPECT_TRUE(paddingClear(all));
    EXPECT_EQ(~TypeParam(), all);
    EXPECT_TRUE(paddingClear(~TypeParam()));

    std::vector<std::uint32_t> ones(TypeParam::kWordCount, 0xFFFFFFFFu);
    TypeParam raw;
    EXPECT_EQ(raw.SetBits(ones.data()), TypeParam::kWordCount);
    EXPECT_EQ(raw, all);
    EXPECT_TRUE(paddingClear(raw));
    raw.InvertAll();
    EXPECT_TRUE(raw.IsClear());
    EXPECT_EQ(raw.CountBits(), 0);
    EXPECT_EQ(raw.FirstBit(), -1);
    EXPECT_EQ(raw.LastBit(), -1);
}

// The fixed seed makes every run draw the same sets, so a failure can be reproduced.
TYPED_TEST(BitSets, MatchesReferenceSetUnderRandomOperations) {
    constexpr int N = TypeParam::kBitCount;
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> index(0, N - 1);
    auto randomPair = [&] {
        TypeParam b;
        std::bitset<N> ref;
        // Each set gets up to N/3 random indices; repeats are allowed and simply leave fewer
        // distinct bits.
        const int n = std::uniform_int_distribution<int>(0, N / 3)(rng);
        for (int k = 0; k < n; ++k) {
            const int i = index(rng);
            b.Set(i, true);
            ref.set(i);
        }
        return std::make_pair(b, ref);
    };
    auto same = [](const TypeParam& b, const std::bitset<N>& ref) {
        for (int i = 0; i < N; ++i) {
            if (b.Get(i) != ref.test(i)) return false;
        }
        return paddingClear(b) && b.CountBits() == static_cast<int>(ref.count());
    };
    for (int round = 0; round < 40; ++round) {
        auto [a, ra] = randomPair();
        auto [b, rb] = randomPair();
        EXPECT_TRUE(same(a & b, ra & rb));
        EXPECT_TRUE(same(a | b, ra | rb));
        EXPECT_TRUE(same(a ^ b, ra ^ rb));
        // Minus is set difference: the bits of a that are not in b.
        EXPECT_TRUE(same(a - b, ra & ~rb));
        EXPECT_TRUE(same(~a, ~ra));
        // Counts up to N + 2 include shifts of the whole width or more, which must clear the set.
        const int n = std::uniform_int_distribution<int>(0, N + 2)(rng);
        // Bit b of the shifted-up set takes bit b - n: std::bitset's << moves the same way.
        EXPECT_TRUE(same(a >> n, ra << n)) << "n=" << n;
        EXPECT_TRUE(same(a << n, ra >> n)) << "n=" << n;
        // lo and hi are drawn independently, so they can come in either order or be equal.
        const int lo = index(rng), hi = index(rng);
        TypeParam r = a;
        r.Invert(std::min(lo, hi), std::max(lo, hi));
        std::bitset<N> rr = ra;
        for (int i = std::min(lo, hi); i <= std::max(lo, hi); ++i) rr.flip(i);
        EXPECT_TRUE(same(r, rr));
        r = a;
        // Passing hi then lo means both orders occur across rounds, and the reference copies the
        // inclusive span min..max either way.
        r.Copy(b, hi, lo);
        rr = ra;
        for (int i = std::min(lo, hi); i <= std::max(lo, hi); ++i) rr[i] = rb[i];
        EXPECT_TRUE(same(r, rr));
        bool any = false;
        for (int i = std::min(lo, hi); i <= std::max(lo, hi); ++i) any = any || ra[i];
        // The range form of Get is true when any bit in the inclusive span is set.
        EXPECT_EQ(a.Get(std::min(lo, hi), std::max(lo, hi)), any);

        // Run-length round trip.
        std::vector<std::uint8_t> rl(2 * N + 8);
        // 2N + 8 bytes is taken as room enough for the encoding of any random set here; a negative
        // length would mean the buffer was too small.
        const int len = a.ToRunLength(rl.data(), rl.size());
        ASSERT_GE(len, 0);
        TypeParam back;
        back.FromRunLength(rl.data(), static_cast<std::size_t>(len));
        EXPECT_EQ(back, a);
        // Iteration in both directions.
        std::vector<int> down;
        // PrevBit(N) starts above the top index; inserting at the front turns the descending walk
        // back into ascending order.
        for (int i = a.PrevBit(N); i >= 0; i = a.PrevBit(i)) down.insert(down.begin(), i);
        EXPECT_EQ(down, indicesOf(a));
    }
    // Every call in this test stays in range, so no error may have been counted.
    EXPECT_EQ(TypeParam::ErrorCount(), 0u);
}

TYPED_TEST(BitSets, ShiftEdges) {
    constexpr int N = TypeParam::kBitCount;
    // In these sets >> moves bits toward higher indices, so the top bit falls off and bit 0 is
    // lost under <<.
    EXPECT_TRUE((withBits<TypeParam>({N - 1}) >> 1).IsClear());
    EXPECT_TRUE((withBits<TypeParam>({0}) << 1).IsClear());
    EXPECT_EQ(withBits<TypeParam>({3}) >> 0, withBits<TypeParam>({3}));
    EXPECT_TRUE((withBits<TypeParam>({0, 5}) >> N).IsClear());
    EXPECT_EQ(withBits<TypeParam>({0, 5}) >> 2, withBits<TypeParam>({2, 7}));
    TypeParam all;
    all.SetAll();
    // Bit 0 is dropped and the top index is left clear, so N - 1 bits remain and no bit moves into
    // the padding.
    all <<= 1;
    EXPECT_EQ(all.CountBits(), N - 1);
    EXPECT_TRUE(paddingClear(all));
}

TYPED_TEST(BitSets, RunLengthForm) {
    const auto b = withBits<TypeParam>({2, 3, 4, 10});
    std::uint8_t buffer[16];
    // Bytes alternate between clear and set run lengths, starting with clear: 2 clear, 3 set
    // (2-4), 5 clear (5-9), 1 set (10); trailing clear bits are not written.
    EXPECT_EQ(b.ToRunLength(buffer, 16), 4);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{2, 3, 5, 1}));
    // A 4-byte result needs a 6-byte buffer: the encoder fails unless two bytes are spare beyond
    // the encoded length, as the empty set below also shows with 0 needing 2.
    EXPECT_EQ(b.ToRunLength(buffer, 4), -1);
    EXPECT_EQ(b.ToRunLength(buffer, 5), -1);
    EXPECT_EQ(b.ToRunLength(buffer, 6), 4);

    // The encoder never writes past the buffer it is given.
    std::uint8_t guarded[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(b.ToRunLength(guarded, 3), -1);
    EXPECT_EQ(guarded[2], 0xEE);

    EXPECT_EQ(TypeParam().ToRunLength(buffer, 2), 0);
    EXPECT_EQ(TypeParam().ToRunLength(buffer, 1), -1);

    TypeParam run;
    // A run longer than 255 is split with a zero-length clear run between its parts, so 300 set
    // bits become 0, 255, 0, 45.
    run.Set(0, 299, true);
    EXPECT_EQ(run.ToRunLength(buffer, 16), 4);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{0, 255, 0, 45}));

    const std::uint8_t encoded[] = {2, 3, 5, 1};
    // Bit 100 is set first so that the check shows FromRunLength replaces the contents instead of
    // adding to them.
    TypeParam decoded = withBits<TypeParam>({100});
    decoded.FromRunLength(encoded, 4);
    EXPECT_EQ(indicesOf(decoded), (std::vector<int>{2, 3, 4, 10}));
}

TYPED_TEST(BitSets, RangeRulesAndErrors) {
    constexpr int N = TypeParam::kBitCount;
    TypeParam b;
    // The range form of Get with reversed ends returns false, while Set below accepts the same
    // reversed pair and sets 3 through 5.
    EXPECT_FALSE(b.Get(5, 3));  // reported for index 3
    b.Set(5, 3, true);
    EXPECT_EQ(indicesOf(b), (std::vector<int>{3, 4, 5}));
    b.Set(N - 2, N, true);      // upper end bad: no change
    b.Set(-1, 2, true);         // lower end bad: no change
    b.Invert(0, N);             // last bad
    b.Clear(N);
    b.Invert(-4);
    EXPECT_EQ(indicesOf(b), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(b.NextBit(-1), -1);
    EXPECT_EQ(b.PrevBit(-1), -1);
    EXPECT_EQ(b.PrevBit(N + 1), -1);
    EXPECT_EQ(b.PrevBit(4), 3);
    EXPECT_EQ(b.NextBit(5), -1);
    EXPECT_EQ(b.NextBit(N + 7), -1);
    // Eight of the calls above are counted as errors, and none of them changed the set.
    EXPECT_EQ(TypeParam::ErrorCount(), 8u);

    // Eight runs of 255 set bits reach past the end: the bits beyond are skipped.
    const std::uint8_t tooLong[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    TypeParam decoded;
    // Decoding stops at the last valid bit, so the set ends up full and the padding stays clear.
    decoded.FromRunLength(tooLong, sizeof tooLong);
    EXPECT_EQ(decoded.CountBits(), N);
    EXPECT_TRUE(paddingClear(decoded));
}

TEST_F(BitsErrors, DmxErrorsAreLoggedThenSilenced) {
    ZoDMXBits dmx;
    // Index 600 is reported as channel 601, because messages use one-based numbers.
    EXPECT_FALSE(dmx.Get(600));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "BITSERROR: Attempted access of invalid DMX channel 601");
    for (int k = 1; k < 100; ++k) dmx.Get(-1);
    ASSERT_EQ(log.lines().size(), 101u);
    EXPECT_EQ(log.lines()[99], "BITSERROR: Attempted access of invalid DMX channel 0");
    EXPECT_EQ(log.lines()[100], "No longer reporting reporting DMX channel errors to prevent flooding.");
    // Once silenced, errors are still counted but no longer logged, so the count reaches 101 while
    // the log stays at 101 lines.
    dmx.Get(512);
    EXPECT_EQ(log.lines().size(), 101u);
    EXPECT_EQ(ZoDMXBits::ErrorCount(), 101u);

    // Channel errors are counted apart.
    ZoChannelBits channels;
    // Reporting is silenced separately for each type, so a channel error is still logged after DMX
    // errors were silenced.
    channels.Get(2000);
    ASSERT_EQ(log.lines().size(), 102u);
    EXPECT_EQ(log.lines()[101], "BITSERROR: Attempted access of invalid channel 2001");

    // The highest DMX address encodes without any error.
    log.clear();
    std::uint8_t buffer[16];
    // Index 511 encodes as 255 clear, 0 set, 255 clear, 0 set, 1 clear, 1 set: 511 clear bits need
    // three clear runs, giving 6 bytes.
    EXPECT_EQ(withBits<ZoDMXBits>({511}).ToRunLength(buffer, sizeof buffer), 6);
    EXPECT_TRUE(log.lines().empty());
}

TEST(ZoChannelBits, LastChannelNumbersAndCopies) {
    // Channel numbers are one-based, so the last channel number is the highest set index plus one,
    // and 0 when no bit is set.
    EXPECT_EQ(ZoChannelBits().GetLastChannelNumber(), 0);
    EXPECT_EQ(withBits<ZoChannelBits>({1999}).GetLastChannelNumber(), 2000);
    EXPECT_EQ(withBits<ZoDMXBits>({6}).GetLastSet(), 7);
    const auto b = withBits<ZoChannelBits>({1, 2});
    EXPECT_EQ(ZoChannelBits(&b), b);
    // The pointer constructor copies the pointed-to set and gives an empty set for null.
    EXPECT_TRUE(ZoChannelBits(static_cast<const ZoChannelBits*>(nullptr)).IsClear());
}

TEST(ZoChannelBits, Dump) {
    // Runs print as one-based ranges and lone bits as single numbers, for example indices 0 to 4
    // become 1-5.
    EXPECT_EQ(dump(ZoChannelBits()), "Empty");
    EXPECT_EQ(dump(withBits<ZoChannelBits>({0, 1, 2, 3, 4, 6, 9, 10, 11})), "1-5, 7, 10-12");
    ZoChannelBits many;
    for (int i = 0; i < 60; i += 2) many.Set(i, true);
    // The first line ends once the column count passes 30 (1 + 2 per further item).
    const std::string text = dump(many);
    EXPECT_EQ(text.substr(0, text.find('\n')), "1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31");
    // Continuation lines are indented with nine spaces.
    EXPECT_NE(text.find("\n         33, 35"), std::string::npos) << text;
}

TEST(ZoLogChannelBits, RunsAndLineBreaks) {
    platform::ScopedLogCapture log;
    // Neither a null pointer nor an empty set produces any log line.
    ZoLog::LogChannelBits("Chans: ", nullptr, 1);
    ZoChannelBits empty;
    ZoLog::LogChannelBits("Chans: ", &empty, 1);
    EXPECT_TRUE(log.lines().empty());

    ZoLog::LogChannelBits("Chans: ", &static_cast<const ZoChannelBits&>(withBits<ZoChannelBits>({0, 1, 2, 6, 9, 10})), 1);
    ZoLog::LogChannelBits("Chans: ", &static_cast<const ZoChannelBits&>(withBits<ZoChannelBits>({1999})), 1);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Chans: 1-3, 7, 10-11");
    EXPECT_EQ(log.lines()[1], "Chans: 2000");

    log.clear();
    ZoChannelBits odd;
    // A thousand lone bits force the text to wrap across several lines.
    for (int i = 0; i < 2000; i += 2) odd.Set(i, true);
    ZoLog::LogChannelBits("L:", &odd, 1);
    ASSERT_GT(log.lines().size(), 1u);
    std::string joined;
    for (const std::string& line : log.lines()) {
        EXPECT_LE(line.size(), 101u);
        // Each continuation line starts with three spaces in place of the ", " separator, so
        // joining the lines this way must rebuild the one-line list exactly.
        joined += line.substr(0, 3) == "   " ? ", " + line.substr(3) : line;
    }
    std::string expected = "L:1";
    for (int n = 3; n <= 1999; n += 2) expected += ", " + std::to_string(n);
    EXPECT_EQ(joined, expected);
}
