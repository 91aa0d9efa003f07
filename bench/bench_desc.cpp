// Descriptor streams: the sanity check and a full walk (every level, every value read) of a
// 16 MiB stream of mixed descriptors, each against a minimal hand-written check and walk of the
// same format over the same bytes (a byte cursor that parses each header once and does the
// same per-descriptor work, without the reader's bounded view). Prints both ratios.
//
// Then the linear bound on hostile input: the sanity check and the walk of deep nesting and of
// long lists of tiny items at 1, 2, 4 and 8 MiB; each doubling of the input may at most double
// the time. Prints the time ratio of each doubling and their mean.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kStreamSize = 16u << 20;

Bytes Detach(ZoCDescStream& w) {
    ZoOBufferStream* s = w.GetStream();
    return Bytes(s->GetBuffer(), s->GetBuffer() + s->GetPosition());
}

// Records in the shape of the system's streams: keyed lists of numbers, texts, small nested
// lists, raw vectors and range lists, at the top level of one stream.
const Bytes& MixedStream() {
    static const Bytes bytes = [] {
        ZoCDescStream w(1u << 20, false);
        const float vertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (std::uint32_t i = 0; w.GetStream()->GetPosition() < kStreamSize; ++i) {
            w.OpenList(static_cast<std::uint16_t>(1 + i % 40));
            w.WriteUInt32(1, i);
            w.WriteByte(2, static_cast<std::uint8_t>(i));
            w.WriteSInt16(3, static_cast<std::int16_t>(-static_cast<int>(i % 1000)));
            w.WriteFloat32(4, static_cast<float>(i) * 0.5f);
            w.WriteCString(5, i % 2 ? "Spot" : "Wash 575");
            w.OpenList(6);
            for (int k = 0; k < 4; ++k) w.WriteUInt(static_cast<std::uint16_t>(1 + k), i + k);
            w.CloseList(false);
            w.WriteDesc(300, 15, vertices, sizeof vertices);
            w.OpenRangeList(7);
            for (std::int32_t n : {1, 2, 3, 10, 11, 40}) w.AddRangeValue(n);
            w.CloseRangeList(false);
            w.CloseList(false);
        }
        w.Terminate();
        return Detach(w);
    }();
    return bytes;
}

// Hostile shapes of about `size` bytes. Deep nesting: every list holds only the next one (its
// own header and terminator are all its bytes). Tiny items: one list of two-byte descriptors.
// (The writer bounds its nesting, so the nested lists are laid out here: a little-endian list
// header with a 32-bit length, and a terminator, per level.)
Bytes DeepNesting(std::uint64_t size) {
    const std::uint64_t depth = size / 8;
    Bytes b;
    b.reserve(depth * 8 + 2);
    for (std::uint64_t i = 0; i < depth; ++i) {
        const auto length = static_cast<std::uint32_t>((depth - i - 1) * 8 + 2);
        b.insert(b.end(), {0x50, 0x01, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)});
    }
    b.resize(b.size() + 2 * depth + 2, 0);  // the terminators of every level and of the stream
    return b;
}

Bytes TinyItems(std::uint64_t size) {
    ZoCDescStream w(static_cast<std::uint32_t>(size + 64), false);
    w.OpenList(1);
    for (std::uint64_t i = 0; i < size / 2; ++i) w.WriteByte(static_cast<std::uint16_t>(1 + i % 15), 7);
    w.CloseList(false);
    w.Terminate();
    return Detach(w);
}

// ------------------------------------------------------------------------------------------
// The reader under test

std::uint32_t Check(const Bytes& b) { return ZoCDesc::SanityCheck(b.data(), b.size(), 0xFFFF, false); }

// Visits every descriptor of every level and reads each value.
std::uint64_t Walk(const Bytes& b) {
    std::uint64_t sum = 0;
    std::vector<ZoCDesc> levels{ZoCDesc::CreateZoCDesc(b.data(), b.size())};
    while (!levels.empty()) {
        ZoCDesc d = levels.back();
        levels.pop_back();
        for (; !d.IsTerminator(); d = d.NextDesc(0)) {
            if (d.IsList()) {
                levels.push_back(d.FirstItem());
            } else {
                sum += d.GetKey() + d.ToUInt32();
            }
        }
    }
    return sum;
}

// ------------------------------------------------------------------------------------------
// The minimal walker: the same format, read with a plain byte cursor.

namespace minimal {

// Layout by type code: -1 variable size, else the fixed data size (0 for the keyword). Codes
// above 32 are invalid and read as variable size.
constexpr std::int8_t kLayout[128] = {
    0, -1, 2, 2, -1, 2, 4, 4, 8, -1, 4, -1, -1, -1, -1, -1, -1, 2, 2, 4, -1, -1, -1, 16, 4, -1, 8, 8, 4, 2,
    4, 8, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1,
};
constexpr std::uint8_t kElement[33] = {0, 0, 1, 2, 0, 2, 4, 4, 8, 0, 4, 1, 0, 2, 4, 4, 8,
                                       1, 2, 4, 1, 2, 4, 16, 4, 0, 8, 8, 4, 2, 4, 8, 8};

std::uint32_t Ld16(const std::uint8_t* p, bool le) { return le ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]); }
std::uint32_t Ld32(const std::uint8_t* p, bool le) {
    return le ? (Ld16(p, true) | Ld16(p + 2, true) << 16) : (Ld16(p, false) << 16 | Ld16(p + 2, false));
}
std::uint64_t Ld64(const std::uint8_t* p, bool le) {
    return le ? (Ld32(p, true) | std::uint64_t{Ld32(p + 4, true)} << 32)
              : (std::uint64_t{Ld32(p, false)} << 32 | Ld32(p + 4, false));
}

struct Head {
    std::uint8_t type;
    std::uint16_t key;
    std::uint32_t headerSize;
    std::uint32_t dataLength;  // 0 without the data flags
    std::uint64_t descLength;
    const std::uint8_t* data;  // null without the data flags
    bool little;
};

// Parses the header at p when it fits in `room` bytes (at least the two first bytes exist).
bool Parse(const std::uint8_t* p, std::int64_t room, Head& h) {
    const std::uint8_t flags = p[0];
    h.little = flags & 0x10;
    const std::uint32_t keyBytes = flags & 0x80 ? 2 : 0;
    const bool hasData = flags & 0x60;
    if (flags & 0x20) {
        h.type = 17;
        h.headerSize = 2 + keyBytes;
        if (h.headerSize > room) return false;
        h.key = static_cast<std::uint16_t>(keyBytes ? Ld16(p + 2, h.little) : flags & 0x0F);
        h.dataLength = 1;
        h.data = p + 1;
        h.descLength = h.headerSize;
        return true;
    }
    h.type = p[1] & 0x7F;
    const std::int8_t layout = kLayout[h.type];
    const std::uint32_t lengthBytes = layout >= 0 ? 0 : p[1] & 0x80 ? 2 : 4;
    h.headerSize = 2 + keyBytes + lengthBytes;
    if (h.headerSize > room) return false;
    h.key = static_cast<std::uint16_t>(keyBytes ? Ld16(p + 2, h.little) : flags & 0x0F);
    const std::uint32_t length = layout >= 0 ? static_cast<std::uint32_t>(layout)
                                 : lengthBytes == 2 ? Ld16(p + 2 + keyBytes, h.little)
                                                    : Ld32(p + 2 + keyBytes, h.little);
    h.dataLength = hasData ? length : 0;
    h.data = hasData ? p + h.headerSize : nullptr;
    h.descLength = (h.headerSize + std::uint64_t{h.dataLength} + 1) & ~std::uint64_t{1};
    return true;
}

bool IsList(const Head& h) { return h.type == 1 || h.type == 9; }

const std::uint8_t* FirstItem(const Head& h) {
    const std::uint8_t* first = h.data + (h.type == 9 ? 4 : 0);
    if (h.data + h.dataLength - first >= 4 && std::memcmp(first, "ZLDS", 4) == 0) first += 4;
    return first;
}

// The checks of one descriptor, as the stream check makes them.
std::uint32_t CheckOne(const Head& h, std::int64_t room, std::uint32_t maxKey) {
    std::uint32_t result = h.type > 32 ? 0x10000 : 0;
    if (h.key > maxKey) result |= 0x2;
    if (static_cast<std::int64_t>(h.descLength) > room) result |= 0x100000;
    // Fixed-size types always pass the vector test; vectors divide by their element count.
    if (kLayout[h.type] < 0 && h.type <= 32 && kElement[h.type] != 0) {
        const std::uint32_t n = h.dataLength / kElement[h.type];
        if (n != 0 && h.dataLength % n != 0) result |= 0x40000;
    }
    if (h.type == 2) result |= 0x10000;
    return result;
}

std::uint32_t Check(const Bytes& b, std::uint32_t maxKey) {
    const std::uint8_t* const base = b.data();
    const std::uint8_t* const end = base + b.size();
    const std::uint8_t* p = base;
    if (b.size() >= 4 && std::memcmp(p, "ZLDS", 4) == 0) p += 4;
    struct Open {
        const std::uint8_t* next;
        const std::uint8_t* end;
    };
    std::vector<Open> open;
    std::uint32_t result = 0;
    bool any = false;
    Head h;
    for (;;) {
        // The top level: room is kept for the terminator.
        if (end - p < 2 || (p[0] == 0 && p[1] == 0)) break;
        any = true;
        const std::int64_t room = end - p - 2;
        if (!Parse(p, room, h)) return result | 0x20000;
        result |= CheckOne(h, room, maxKey);
        if (result > 0xFFFF) return result;
        const std::uint8_t* const after = p + h.descLength;
        if (IsList(h)) {
            if (!h.data || (h.type == 9 && h.dataLength < 4)) return result | 0x200000;
            open.push_back({FirstItem(h), h.data + h.dataLength});
            while (!open.empty()) {
                Open& top = open.back();
                const std::int64_t itemRoom = top.end - top.next;
                if (itemRoom < 2) return result | 0x200000;
                const std::uint8_t* item = top.next;
                if (item[0] == 0 && item[1] == 0) {
                    open.pop_back();
                    continue;
                }
                if (!Parse(item, itemRoom, h)) return result | 0x20000;
                result |= CheckOne(h, itemRoom, maxKey);
                if (result > 0xFFFF) return result;
                top.next = item + h.descLength;
                if (IsList(h)) {
                    if (!h.data || (h.type == 9 && h.dataLength < 4)) return result | 0x200000;
                    open.push_back({FirstItem(h), h.data + h.dataLength});
                }
            }
        }
        p = after;
    }
    const std::int64_t leftover = end - p - 2;
    if (!any) result |= 0x1;
    if (leftover > 4) result |= 0x4;
    return result;
}

// The value as an unsigned 32-bit number, as the reader's conversion gives it.
std::uint32_t ToUInt32(const Head& h) {
    const std::uint8_t* d = h.data;
    const std::uint32_t n = h.dataLength;
    switch (h.type) {
    case 2: case 17: return n >= 1 ? d[0] : 0;
    case 5: case 18: return n >= 2 ? Ld16(d, h.little) : 0;
    case 6: case 10: case 19: case 28: case 30: return n >= 4 ? Ld32(d, h.little) : 0;
    case 7: {
        if (n < 4) return 0;
        const std::uint32_t bits = Ld32(d, h.little);
        float f;
        std::memcpy(&f, &bits, 4);
        const double v = f;
        return v >= -9223372036854775808.0 && v < 9223372036854775808.0
                   ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)))
                   : 0;
    }
    case 8: {
        if (n < 8) return 0;
        const std::uint64_t bits = Ld64(d, h.little);
        double v;
        std::memcpy(&v, &bits, 8);
        return v >= -9223372036854775808.0 && v < 9223372036854775808.0
                   ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)))
                   : 0;
    }
    case 31: case 32: return n >= 8 ? static_cast<std::uint32_t>(Ld64(d, h.little)) : 0;
    case 26: return n >= 6 ? Ld32(d + 2, h.little) : 0;
    default: return 0;
    }
}

// The walk of a checked stream: every level, every value.
std::uint64_t Walk(const Bytes& b) {
    const std::uint8_t* first = b.data();
    if (b.size() >= 4 && std::memcmp(first, "ZLDS", 4) == 0) first += 4;
    std::uint64_t sum = 0;
    std::vector<const std::uint8_t*> levels{first};
    Head h;
    while (!levels.empty()) {
        const std::uint8_t* p = levels.back();
        levels.pop_back();
        for (; !(p[0] == 0 && p[1] == 0); p += h.descLength) {
            Parse(p, INT64_MAX, h);
            if (IsList(h)) {
                if (h.data) levels.push_back(FirstItem(h));
            } else {
                sum += h.key + ToUInt32(h);
            }
        }
    }
    return sum;
}

} // namespace minimal

// ------------------------------------------------------------------------------------------

template <class F>
void Run(benchmark::State& state, const Bytes& b, F f) {
    for (auto _ : state) benchmark::DoNotOptimize(f(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}

void BM_SanityCheck(benchmark::State& state) { Run(state, MixedStream(), Check); }
void BM_MinimalCheck(benchmark::State& state) {
    Run(state, MixedStream(), [](const Bytes& b) { return minimal::Check(b, 0xFFFF); });
}
void BM_Walk(benchmark::State& state) { Run(state, MixedStream(), Walk); }
void BM_MinimalWalk(benchmark::State& state) { Run(state, MixedStream(), minimal::Walk); }
BENCHMARK(BM_SanityCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalWalk)->Unit(benchmark::kMillisecond);

// Hostile input, by size in MiB.
const Bytes& Hostile(bool nesting, std::int64_t mebibytes) {
    static std::vector<Bytes> cache[2];
    auto& sizes = cache[nesting ? 1 : 0];
    if (sizes.size() <= static_cast<std::size_t>(mebibytes)) sizes.resize(static_cast<std::size_t>(mebibytes) + 1);
    Bytes& b = sizes[static_cast<std::size_t>(mebibytes)];
    if (b.empty()) {
        const std::uint64_t size = static_cast<std::uint64_t>(mebibytes) << 20;
        b = nesting ? DeepNesting(size) : TinyItems(size);
    }
    return b;
}

void BM_CheckDeepNesting(benchmark::State& state) { Run(state, Hostile(true, state.range(0)), Check); }
void BM_CheckTinyItems(benchmark::State& state) { Run(state, Hostile(false, state.range(0)), Check); }
void BM_WalkDeepNesting(benchmark::State& state) { Run(state, Hostile(true, state.range(0)), Walk); }
void BM_WalkTinyItems(benchmark::State& state) { Run(state, Hostile(false, state.range(0)), Walk); }
// Compared through their fastest repetitions, the least disturbed by other work.
#define ZO_SCALING(name) \
    BENCHMARK(name)->RangeMultiplier(2)->Range(1, 8)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum)
ZO_SCALING(BM_CheckDeepNesting);
ZO_SCALING(BM_CheckTinyItems);
ZO_SCALING(BM_WalkDeepNesting);
ZO_SCALING(BM_WalkTinyItems);
#undef ZO_SCALING

// Checks that the two walkers agree before anything is timed.
bool Agree() {
    const Bytes& b = MixedStream();
    bool ok = true;
    if (Check(b) != 0 || minimal::Check(b, 0xFFFF) != 0) {
        std::printf("the benchmark stream does not pass the sanity check\n");
        ok = false;
    }
    if (Walk(b) != minimal::Walk(b)) {
        std::printf("the minimal walk reads other values than the reader\n");
        ok = false;
    }
    for (bool nesting : {true, false}) {
        const Bytes& h = Hostile(nesting, 1);
        if (Check(h) != 0 || minimal::Check(h, 0xFFFF) != 0) {
            std::printf("a hostile stream does not pass the sanity check\n");
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (!RatioReporter::initialize(argc, argv)) return 1;
    if (!Agree()) return 1;
    std::printf("mixed descriptor stream of %zu bytes\n", MixedStream().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("BM_SanityCheck", "BM_MinimalCheck", " (goal <= 1.5)");
    reporter.printRatio("BM_Walk", "BM_MinimalWalk", " (goal <= 1.5)");
    // Linear time: each doubling of the input at most doubles the time (a quadratic walk would
    // show 4; caches make a linear one a little above 2). Printed per doubling, and as their
    // geometric mean (t(8 MiB) / t(1 MiB)) ^ (1/3), from the fastest repetitions.
    for (const char* name : {"BM_CheckDeepNesting", "BM_CheckTinyItems", "BM_WalkDeepNesting", "BM_WalkTinyItems"}) {
        std::string steps;
        for (int mib = 1; mib < 8; mib *= 2) {
            const double a = reporter.fastest(std::string(name) + "/" + std::to_string(mib));
            const double b = reporter.fastest(std::string(name) + "/" + std::to_string(2 * mib));
            if (a <= 0 || b <= 0) continue;
            char step[32];
            std::snprintf(step, sizeof step, "%s%.2f", steps.empty() ? "" : ", ", b / a);
            steps += step;
        }
        const double one = reporter.fastest(std::string(name) + "/1");
        const double eight = reporter.fastest(std::string(name) + "/8");
        if (one > 0 && eight > 0)
            std::printf("%s: time ratio per doubling from 1 to 8 MiB %s; mean %.2f (goal: about 2, linear; 4 would be quadratic)\n", name,
                        steps.c_str(), std::cbrt(eight / one));
    }
    return 0;
}
