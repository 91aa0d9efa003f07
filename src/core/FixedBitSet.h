#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

// Shared implementation of the fixed bit sets ZoChannelBits (2000 console channels) and
// ZoDMXBits (512 addresses of one DMX universe).
//
// Bits are indexed from 0; channel or address k (1-based, as users see them) is bit k - 1.
// Bit i lives in byte i / 8 of the storage (bytes in memory order) under the mask
// 0x80 >> (i % 8). The storage is a whole number of 32-bit words; bits above N - 1 in the
// last word are padding and are kept clear by every operation, SetBits included.
//
// An index outside 0..N-1 is reported through Derived::DoError and changes nothing.
template <class Derived, int N>
class FixedBitSet {
public:
    static constexpr int kBitCount = N;
    static constexpr int kWordCount = (N + 31) / 32;

    FixedBitSet() { ClearAll(); }

    void ClearAll() { std::memset(words, 0, sizeof words); }
    void SetAll() {
        std::memset(words, 0xFF, sizeof words);
        ClearPadding();
    }
    void InvertAll() {
        for (std::uint32_t& w : words) w = ~w;
        ClearPadding();
    }

    Derived operator~() const {
        Derived result(self());
        result.InvertAll();
        return result;
    }
    Derived& operator&=(const Derived& o) { return combine(o, [](std::uint32_t a, std::uint32_t b) { return a & b; }); }
    Derived& operator|=(const Derived& o) { return combine(o, [](std::uint32_t a, std::uint32_t b) { return a | b; }); }
    Derived& operator^=(const Derived& o) { return combine(o, [](std::uint32_t a, std::uint32_t b) { return a ^ b; }); }
    // Difference: clears every bit that is set in the other.
    Derived& operator-=(const Derived& o) { return combine(o, [](std::uint32_t a, std::uint32_t b) { return a & ~b; }); }
    friend Derived operator&(Derived a, const Derived& b) { return a &= b; }
    friend Derived operator|(Derived a, const Derived& b) { return a |= b; }
    friend Derived operator^(Derived a, const Derived& b) { return a ^= b; }
    friend Derived operator-(Derived a, const Derived& b) { return a -= b; }
    friend bool operator==(const FixedBitSet& a, const FixedBitSet& b) {
        return std::memcmp(a.words, b.words, sizeof a.words) == 0;
    }

    // Moves every bit n places towards higher indices (bit b takes bit b - n).
    Derived& operator>>=(int n) { return shift(n); }
    // Moves every bit n places towards lower indices (bit i takes bit i + n).
    Derived& operator<<=(int n) { return shift(-static_cast<long long>(n)); }
    Derived operator>>(int n) const {
        Derived result(self());
        return result >>= n;
    }
    Derived operator<<(int n) const {
        Derived result(self());
        return result <<= n;
    }

    // Copies kWordCount words as they lie in memory (padding bits are cleared); returns
    // the number of words taken.
    int SetBits(const std::uint32_t* source) {
        if (!source) return 0;
        std::memcpy(words, source, sizeof words);
        ClearPadding();
        return kWordCount;
    }
    const std::uint32_t* GetBits() const { return words; }

    // Single bits.
    bool Get(int i) const {
        if (!valid(i)) return error(i), false;
        return (bytes()[i / 8] & mask(i)) != 0;
    }
    Derived& Set(int i, bool value) {
        if (!valid(i)) return error(i), self();
        put(i, value);
        return self();
    }
    Derived& Clear(int i) { return Set(i, false); }
    Derived& Invert(int i) {
        if (!valid(i)) return error(i), self();
        mutableBytes()[i / 8] ^= mask(i);
        return self();
    }

    // Ranges. Get and Invert need a valid first and a last from first to N - 1 (an error
    // names first when it is bad, else last); Set, Clear and Copy take the ends in either
    // order (an error names the lower end when it is bad, else the upper).
    bool Get(int first, int last) const {
        if (!checkOrderedRange(first, last)) return false;
        for (int i = first; i <= last; ++i) {
            if (bytes()[i / 8] & mask(i)) return true;
        }
        return false;
    }
    Derived& Set(int a, int b, bool value) {
        if (!checkAnyRange(a, b)) return self();
        for (int i = lower(a, b); i <= upper(a, b); ++i) put(i, value);
        return self();
    }
    Derived& Clear(int a, int b) { return Set(a, b, false); }
    Derived& Invert(int first, int last) {
        if (!checkOrderedRange(first, last)) return self();
        for (int i = first; i <= last; ++i) mutableBytes()[i / 8] ^= mask(i);
        return self();
    }
    Derived& Copy(const Derived& other, int a, int b) {
        if (!checkAnyRange(a, b)) return self();
        for (int i = lower(a, b); i <= upper(a, b); ++i) put(i, (other.bytes()[i / 8] & mask(i)) != 0);
        return self();
    }

    // Queries.
    bool IsClear() const {
        for (std::uint32_t w : words) {
            if (w) return false;
        }
        return true;
    }
    int CountBits() const {
        int count = 0;
        for (std::uint32_t w : words) count += std::popcount(w);
        return count;
    }
    int FirstBit() const { return nextFrom(0); }
    int LastBit() const { return prevFrom(N - 1); }
    // The lowest set bit above i; -1 when none. A negative i is an error.
    int NextBit(int i) const {
        if (i < 0) return error(i), -1;
        if (i >= N - 1) return -1;
        return nextFrom(i + 1);
    }
    // The highest set bit below i; -1 when none or when i > N. A negative i is an error.
    int PrevBit(int i) const {
        if (i < 0) return error(i), -1;
        if (i > N || i == 0) return -1;
        return prevFrom(i - 1);
    }

    // The run-length form: pairs of a clear count and a set count (0..255 each) from bit 0
    // up to the highest set bit. Returns the bytes written, or -1 when the buffer had no
    // room for one more pair before the encoding was complete (pairs written stay). Never
    // writes beyond `size` bytes.
    int ToRunLength(std::uint8_t* buffer, std::size_t size) const {
        const int length = LastBit() + 1;
        int p = 0;
        std::size_t written = 0;
        while (buffer && written + 1 < size) {
            if (p >= length) return static_cast<int>(written);
            int clear = 0;
            while (clear < 255 && p < length && !test(p)) ++clear, ++p;
            int set = 0;
            while (set < 255 && p < length && test(p)) ++set, ++p;
            buffer[written++] = static_cast<std::uint8_t>(clear);
            buffer[written++] = static_cast<std::uint8_t>(set);
        }
        return -1;
    }
    // Clears the set, then applies `count` bytes of the run-length form. Bits beyond N - 1
    // are reported and skipped.
    void FromRunLength(const std::uint8_t* source, std::size_t count) {
        ClearAll();
        if (!source) return;
        long long i = 0;
        bool value = false;
        for (std::size_t k = 0; k < count; ++k) {
            for (int n = source[k]; n > 0; --n, ++i) {
                if (i < N) put(static_cast<int>(i), value);
                else error(i);
            }
            value = !value;
        }
    }

    // The compact listing: "1-5, 7, 10-12"; "Empty" for an empty set. Long listings wrap
    // onto further lines that start with nine blanks.
    void DoDump(std::ostream& out) const {
        int i = FirstBit();
        if (i < 0) {
            out << "Empty";
            return;
        }
        int column = 1;
        bool firstItem = true;
        while (i >= 0) {
            if (!firstItem) {
                if (column > 30) {
                    out << "\n         ";
                    column = 0;
                } else {
                    out << ", ";
                }
                column += 2;
            }
            firstItem = false;
            int end = i;
            while (end + 1 < N && test(end + 1)) ++end;
            out << (i + 1);
            if (end > i) {
                out << '-' << (end + 1);
                column += 2;
            }
            i = NextBit(end);
        }
    }
    // Kept for the callers that ask for a labelled dump; writes nothing.
    void Dump(const char*) const {}

protected:
    FixedBitSet(const FixedBitSet&) = default;
    FixedBitSet& operator=(const FixedBitSet&) = default;

private:
    static bool valid(long long i) { return i >= 0 && i < N; }
    static std::uint8_t mask(int i) { return static_cast<std::uint8_t>(0x80u >> (i % 8)); }
    static int lower(int a, int b) { return a < b ? a : b; }
    static int upper(int a, int b) { return a < b ? b : a; }
    static void error(long long i) { Derived::DoError(i); }

    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(words); }
    std::uint8_t* mutableBytes() { return reinterpret_cast<std::uint8_t*>(words); }
    bool test(int i) const { return (bytes()[i / 8] & mask(i)) != 0; }
    void put(int i, bool value) {
        if (value) mutableBytes()[i / 8] |= mask(i);
        else mutableBytes()[i / 8] &= static_cast<std::uint8_t>(~mask(i));
    }

    void ClearPadding() {
        for (int i = N; i < kWordCount * 32; ++i) mutableBytes()[i / 8] &= static_cast<std::uint8_t>(~mask(i));
    }

    bool checkOrderedRange(int first, int last) const {
        if (!valid(first)) return error(first), false;
        if (last < first || last >= N) return error(last), false;
        return true;
    }
    bool checkAnyRange(int a, int b) const {
        if (!valid(lower(a, b))) return error(lower(a, b)), false;
        if (!valid(upper(a, b))) return error(upper(a, b)), false;
        return true;
    }

    int nextFrom(int i) const {
        for (; i < N; ++i) {
            if ((i % 8) == 0 && bytes()[i / 8] == 0) {
                i += 7;
                continue;
            }
            if (test(i)) return i;
        }
        return -1;
    }
    int prevFrom(int i) const {
        for (; i >= 0; --i) {
            if (test(i)) return i;
        }
        return -1;
    }

    template <class Op>
    Derived& combine(const Derived& o, Op op) {
        for (int w = 0; w < kWordCount; ++w) words[w] = op(words[w], o.words[w]);
        return self();
    }
    Derived& shift(long long n) {
        if (n == 0) return self();
        FixedBitSet moved;
        for (int i = nextFrom(0); i >= 0; i = i + 1 < N ? nextFrom(i + 1) : -1) {
            const long long to = i + n;
            if (to >= 0 && to < N) moved.put(static_cast<int>(to), true);
        }
        std::memcpy(words, moved.words, sizeof words);
        return self();
    }

    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    std::uint32_t words[kWordCount];
};
