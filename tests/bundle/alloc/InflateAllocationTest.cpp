// What decompression and the bundle readers allocate. This program replaces the global operator
// new to keep the bytes alive and their peak, so it runs alone: the other bundle tests keep the
// sanitizer's own allocator checks. (zlib's own state, a few dozen kilobytes from malloc, is not
// counted.)

// The replacement pairs malloc with free; GCC cannot see that the replaced functions match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PythonOracle.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoNSDataCategory.h"
#include "platform/KeyedArchive.h"

namespace {

// Every block carries its size in front of it.
constexpr std::size_t kHead = alignof(std::max_align_t);
std::size_t gLive = 0;
std::size_t gPeak = 0;
std::size_t gFailSize = 0;  // an allocation of exactly this many bytes fails (0: none)

void* allocate(std::size_t size) {
    if (gFailSize != 0 && size == gFailSize) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHead));
    if (!block) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    gLive += size;
    if (gLive > gPeak) gPeak = gLive;
    return block + kHead;
}

void release(void* p) noexcept {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kHead;
    gLive -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

// The most bytes held at once, beyond those held when it started, while it lives.
class PeakScope {
public:
    PeakScope() : start_(gLive) { gPeak = gLive; }
    std::size_t growth() const { return gPeak - start_; }

private:
    std::size_t start_;
};

constexpr std::size_t kBombLength = 16u << 20;

// The compressed-data layout of `start` followed by zeros up to kBombLength bytes.
Bytes bomb(const std::string& start) {
    Bytes data(kBombLength, 0);
    std::copy(start.begin(), start.end(), data.begin());
    return ZoNSDataCategory::compress(data);
}

std::string bundleWithDictionaryBlock(const oracle::TempDir& dir, const Bytes& block) {
    Bytes out = {'P', 'r', 'f', 'B', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0};
    const auto n = static_cast<std::uint32_t>(block.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), 4, 0);
    const std::string path = dir.file("bomb.ZoProf");
    EXPECT_TRUE(oracle::writeFile(path, out));
    return path;
}

// Data that begins as a keyed archive should is inflated into one buffer of its stated length:
// the peak is that length, not the output twice over.
TEST(InflateAllocation, ABombWithTheArchiveMagicPeaksAtItsStatedLength) {
    const Bytes packed = bomb("bplist00");
    std::string error;
    PeakScope peak;
    const auto out = ZoNSDataCategory::decompress(packed, UINT32_MAX, &error, platform::kKeyedArchiveMagic);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->size(), kBombLength);
    EXPECT_EQ(Bytes(out->begin(), out->begin() + 8), Bytes({'b', 'p', 'l', 'i', 's', 't', '0', '0'}));
    EXPECT_LE(peak.growth(), kBombLength + kBombLength / 10);
}

// Anything else is refused on its first bytes, whatever length it states.
TEST(InflateAllocation, ABombWithoutTheMagicCostsOnlyItsFirstBytes) {
    const Bytes packed = bomb("");
    std::string error;
    PeakScope peak;
    EXPECT_FALSE(ZoNSDataCategory::decompress(packed, UINT32_MAX, &error, platform::kKeyedArchiveMagic));
    EXPECT_EQ(error, "the uncompressed data does not begin with \"bplist00\"");
    EXPECT_LE(peak.growth(), 4096u);
}

// The bundle readers (the editor's open, the bundler's list and import) refuse bomb bundles: one
// without the magic costs the compressed block, one with it its stated length once more.
TEST(InflateAllocation, BundleReadersRefuseBombsWithinTheirStatedLength) {
    oracle::TempDir dir;
    const struct {
        const char* what;
        Bytes block;
        const char* says;
        std::size_t inflated;  // what the inflating may hold at most
    } cases[] = {
        {"zeros", bomb(""), "cannot be read: the uncompressed data does not begin with \"bplist00\"", 4096},
        {"the magic, then zeros", bomb("bplist00"), "is not a readable archive: ", kBombLength + kBombLength / 10},
    };
    for (const auto& c : cases) {
        const std::string path = bundleWithDictionaryBlock(dir, c.block);
        std::string error;
        PeakScope peak;
        EXPECT_FALSE(ZoZazuduzUzovoru::fileDictionaryFromArchive(path, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_LE(peak.growth(), c.block.size() + c.inflated) << c.what;
    }
}

// Memory that cannot be had is a failure with its reason, not an exception.
TEST(InflateAllocation, MemoryThatCannotBeHadIsAFailure) {
    const Bytes data = {'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o',
                        ' ', 'h', 'e', 'l', 'l', 'o'};
    const Bytes packed = ZoNSDataCategory::compress(data);
    std::string error;
    gFailSize = data.size();
    const auto none = ZoNSDataCategory::decompress(packed, 100, &error);
    gFailSize = 0;
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(error, "out of memory while decompressing 23 bytes");
    EXPECT_EQ(ZoNSDataCategory::decompress(packed, 100, &error), data);
}

} // namespace
