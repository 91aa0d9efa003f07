/*
 * Tests the growable output stream ZoOBufferStream and the reading stream ZoIBufferStream. For
 * output, growth adds the largest of the fixed step, the request and half the capacity, and falls
 * back to the smaller growth when memory is short. Failed growth sets a sticky full state, or
 * throws 1001 when built to do so, and positioned writes and deletes never reach past capacity or
 * wrap in 32 bits. Allocation goes through a replaceable static function, which tests swap in to
 * inject failures and must restore afterwards. For input, reads past the end zero-fill, searches
 * report positions relative to the cursor, and peeks honour swapBytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ZoIBufferStream.h"
#include "core/ZoOBufferStream.h"

namespace {

// Only bytes up to the write position count as contents; capacity beyond it is ignored.
std::vector<std::uint8_t> contents(ZoOBufferStream& s) {
    return std::vector<std::uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetPosition());
}

// Installs an allocation function that fails from the n-th call on, for the life of the object.
class FailingAllocations {
public:
    // The counter is a function-local static because the allocate hook is a plain function pointer
    // with no context to carry it.
    explicit FailingAllocations(int succeedFirst) {
        remaining() = succeedFirst;
        previous_ = ZoOBufferStream::SetAllocateFunction(&allocate);
    }
    // Restoring the previous hook keeps later tests from inheriting the failures.
    ~FailingAllocations() { ZoOBufferStream::SetAllocateFunction(previous_); }

private:
    static int& remaining() {
        static int n = 0;
        return n;
    }
    // Lets the first succeedFirst allocations through and returns null for every one after them.
    static void* allocate(std::size_t size) {
        if (remaining() <= 0) return nullptr;
        --remaining();
        return std::malloc(size);
    }
    ZoOBufferStream::AllocateFunction previous_;
};

} // namespace

TEST(ZoOBufferStream, GrowsByLargerOfStepAndRequest) {
    ZoOBufferStream big(100);
    std::vector<std::uint8_t> bytes(150, 0xAB);
    // 150 bytes exceed the 100-byte capacity, so the stream grows by the request rather than the
    // step: 100 + 150 = 250.
    big.Write(bytes.data(), 150);
    EXPECT_EQ(big.GetCapacity(), 250u);
    EXPECT_EQ(contents(big), bytes);

    ZoOBufferStream small(100);
    std::vector<std::uint32_t> capacities;
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 10; ++i) {
        std::vector<std::uint8_t> chunk(30, static_cast<std::uint8_t>(i));
        small.Write(chunk.data(), 30);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        capacities.push_back(small.GetCapacity());
    }
    // The fourth write needs 120 bytes: 100 + max(step 100, half 50) = 200; the seventh needs 210,
    // which gives 200 + max(100, 100) = 300.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{100, 100, 100, 200, 200, 200, 300, 300, 300, 300}));
    EXPECT_EQ(contents(small), expected);
    EXPECT_FALSE(small.IsFull());
}

// Past its first steps a stream grows by at least half its capacity: a megabyte appended a byte
// at a time onto a 16-byte step moves the buffer a few dozen times, not 65,536 times, and every
// byte is still there.
TEST(ZoOBufferStream, GrowthIsGeometric) {
    ZoOBufferStream s(16);
    std::vector<std::uint8_t> expected;
    std::vector<std::uint32_t> capacities = {s.GetCapacity()};
    for (std::uint32_t i = 0; i < (1u << 20); ++i) {
        // The value mixes i with i / 251 so that repeating byte patterns cannot hide bytes moved
        // to the wrong place during a move.
        const auto byte = static_cast<std::uint8_t>(i * 7 + i / 251);
        s.Write(&byte, 1);
        expected.push_back(byte);
        if (s.GetCapacity() != capacities.back()) capacities.push_back(s.GetCapacity());
    }
    EXPECT_FALSE(s.IsFull());
    EXPECT_EQ(contents(s), expected);
    ASSERT_LE(capacities.size(), 40u);
    // Each growth keeps the step-and-request rule as its least, and adds half the capacity once
    // that is more.
    for (std::size_t i = 1; i < capacities.size(); ++i) {
        const std::uint32_t before = capacities[i - 1];
        // From 16 this gives 32, 48, 72 and then 108, as half the capacity overtakes the 16-byte
        // step.
        EXPECT_EQ(capacities[i], std::max(before + 16, before + before / 2)) << i;
    }
    // A request larger than the geometric step is met at once.
    const std::uint32_t capacity = s.GetCapacity();
    std::vector<std::uint8_t> big(3 * std::size_t{capacity}, 0x5A);
    s.Write(big.data(), static_cast<std::uint32_t>(big.size()));
    // The growth equals the whole write length, not only its shortfall, so capacity rises by
    // exactly big.size().
    EXPECT_EQ(s.GetCapacity(), capacity + big.size());
    EXPECT_EQ(s.GetPosition(), expected.size() + big.size());
}

// Short of memory for a geometric growth, a stream still takes the least growth that its step
// and the request need.
TEST(ZoOBufferStream, GrowthFallsBackToTheLeastStep) {
    // Static so that the captureless lambda can read it and still convert to the plain
    // AllocateFunction pointer.
    static std::size_t refuseAbove;
    refuseAbove = 0;
    const auto previous = ZoOBufferStream::SetAllocateFunction([](std::size_t size) -> void* {
        return refuseAbove && size > refuseAbove ? nullptr : std::malloc(size);
    });
    ZoOBufferStream s(100);
    std::vector<std::uint8_t> bytes(400, 3);
    // 300 bytes into 100 grows by the request to 400, and the next 100 fill it exactly.
    s.Write(bytes.data(), 300);
    s.Write(bytes.data(), 100);  // 400 of 400
    ASSERT_EQ(s.GetCapacity(), 400u);
    refuseAbove = 500;  // 600 would be the geometric growth
    // The geometric 400 + 200 = 600 is refused, so the stream retries with 400 + max(step 100,
    // request 1) = 500.
    s.Write(bytes.data(), 1);
    ZoOBufferStream::SetAllocateFunction(previous);
    EXPECT_FALSE(s.IsFull());
    EXPECT_EQ(s.GetCapacity(), 500u);
    EXPECT_EQ(contents(s), std::vector<std::uint8_t>(401, 3));
}

TEST(ZoOBufferStream, FailedGrowthMarksFailedWithoutThrowing) {
    ZoOBufferStream s(16);
    // Installed after construction, so the initial 16-byte buffer already exists and only growth
    // fails.
    FailingAllocations fail(0);
    std::uint8_t bytes[20] = {1, 2, 3};
    s.Write(bytes, 10);
    EXPECT_FALSE(s.IsFull());
    s.Write(bytes, 20);  // needs growth, which fails
    EXPECT_TRUE(s.IsFull());
    // A failed write leaves nothing partially written, so the position stays at 10.
    EXPECT_EQ(s.GetPosition(), 10u);
    EXPECT_EQ(s.GetCapacity(), 16u);
    s.Write(bytes, 1);   // ignored while failed, although it would fit
    EXPECT_EQ(s.GetPosition(), 10u);
    // Reset clears both the position and the full state, after which writes work again in the old
    // buffer.
    s.Reset();
    s.Write(bytes, 3);
    EXPECT_EQ(contents(s), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(ZoOBufferStream, FailedGrowthThrows1001WhenBuiltTo) {
    // The second constructor argument makes failed growth throw the int 1001 instead of only
    // marking the stream full.
    ZoOBufferStream s(8, true);
    FailingAllocations fail(0);
    std::uint8_t bytes[9] = {};
    try {
        s.Write(bytes, 9);
        FAIL() << "no exception";
    } catch (int code) {
        EXPECT_EQ(code, 1001);
    }
    EXPECT_TRUE(s.IsFull());
    // The full state is set before the throw, so the stream is still marked failed after the
    // catch.
    EXPECT_EQ(s.GetPosition(), 0u);
}

TEST(ZoOBufferStream, FailedFirstAllocationGrowsOnFirstAppend) {
    std::unique_ptr<ZoOBufferStream> s;
    {
        FailingAllocations fail(0);
        // Allocation fails during construction, so the stream starts with no buffer at all.
        s = std::make_unique<ZoOBufferStream>(64);
    }
    EXPECT_EQ(s->GetBuffer(), nullptr);
    EXPECT_FALSE(s->WillFit(1));
    s->WriteAtPosition(std::uint32_t{7}, 0);  // no buffer: ignored
    // The first append allocates at the step size, here 64, since 3 bytes is the smaller request.
    s->WriteText("abc");
    EXPECT_EQ(s->GetCapacity(), 64u);
    EXPECT_EQ(contents(*s), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST(ZoOBufferStream, GrowthBeyond32BitsFailsInsteadOfWrapping) {
    ZoOBufferStream s(16);
    std::uint8_t byte = 1;
    s.Write(&byte, 1);
    // A request so large that capacity + request passes 4 GiB must fail, not wrap around
    // to a small buffer (the bytes pointer is never read when the growth fails).
    s.Write(&byte, 0xFFFFFFFFu);
    EXPECT_TRUE(s.IsFull());
    EXPECT_EQ(s.GetPosition(), 1u);
}

TEST(ZoOBufferStream, SetPositionAtCapacityFailsUntilLowerPosition) {
    ZoOBufferStream s(10);
    // SetPosition clamps to capacity 10, and a position at capacity counts as full, so the next
    // write is dropped.
    s.SetPosition(50);
    EXPECT_EQ(s.GetPosition(), 10u);
    EXPECT_TRUE(s.IsFull());
    std::uint8_t b = 9;
    s.Write(&b, 1);
    EXPECT_EQ(s.GetPosition(), 10u);
    // Moving the position back below capacity clears the full state.
    s.SetPosition(4);
    EXPECT_FALSE(s.IsFull());
    s.Write(&b, 1);
    EXPECT_EQ(s.GetPosition(), 5u);
}

TEST(ZoOBufferStream, PositionedWritesStayInsideCapacity) {
    ZoOBufferStream s(8);
    std::uint8_t zeros[8] = {};
    s.Write(zeros, 4);
    // Positioned writes may go past the current position within capacity, and they never move the
    // position.
    s.WriteAtPosition(std::uint32_t{0x11223344}, 4);
    s.WriteAtPosition(std::uint16_t{0xAABB}, 0);
    s.WriteAtPosition(std::uint8_t{0xCC}, 2);
    s.WriteAtPosition(std::uint32_t{0xFFFFFFFF}, 5);  // 5 + 4 > 8: ignored
    s.WriteAtPosition(std::uint16_t{0xFFFF}, 7);      // ignored
    s.WriteAtPosition(std::uint8_t{0xFF}, 8);         // ignored
    s.WriteAtPosition(zeros, 1, 0xFFFFFFFFu);         // offset + length wraps in 32 bits: ignored
    EXPECT_EQ(s.GetPosition(), 4u);
    EXPECT_EQ(s.GetCapacity(), 8u);
    std::vector<std::uint8_t> all(s.GetBuffer(), s.GetBuffer() + 8);
    // Values are stored little-endian by default, so 0xAABB at offset 0 becomes BB AA.
    EXPECT_EQ(all, (std::vector<std::uint8_t>{0xBB, 0xAA, 0xCC, 0, 0x44, 0x33, 0x22, 0x11}));

    // With swapBytes set, the same writes come out big-endian.
    s.swapBytes = true;
    s.WriteAtPosition(std::uint32_t{0x11223344}, 4);
    s.WriteAtPosition(std::uint16_t{0xAABB}, 0);
    all.assign(s.GetBuffer(), s.GetBuffer() + 8);
    EXPECT_EQ(all, (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0, 0x11, 0x22, 0x33, 0x44}));
}

TEST(ZoOBufferStream, DeleteAtPosition) {
    ZoOBufferStream s(16);
    s.WriteText("abcdefgh");
    // The first argument is the byte count and the second is the offset: removing 3 bytes at
    // offset 2 turns "abcdefgh" into "abfgh".
    s.DeleteAtPosition(3, 2);
    EXPECT_EQ(std::string(s.GetBuffer(), s.GetBuffer() + s.GetPosition()), "abfgh");
    s.DeleteAtPosition(1, 5);  // 5 + 1 > position 5: ignored
    s.DeleteAtPosition(2, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetPosition(), 5u);
    // Removing exactly up to the position is allowed and shortens the contents to 3 bytes.
    s.DeleteAtPosition(2, 3);  // the tail exactly
    EXPECT_EQ(std::string(s.GetBuffer(), s.GetBuffer() + s.GetPosition()), "abf");
}

TEST(ZoOBufferStream, BlobHeaderLayout) {
    ZoOBufferStream s(4);
    // The header is 24 bytes; the first value, 189, lands in bytes 2-3 as BD 00, and the last, 7,
    // lands at offset 16.
    s.WriteBlobHeader(189, 0, 0, 7);
    EXPECT_EQ(contents(s), (std::vector<std::uint8_t>{0x00, 0x00, 0xBD, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                       0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                                       0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    ZoOBufferStream big(32);
    big.swapBytes = true;
    // With swapBytes each field turns big-endian, so 195 shows as 00 C3 and 10 as 00 00 00 0A.
    big.WriteBlobHeader(195, 2, 1, 10);
    EXPECT_EQ(contents(big), (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xC3, 0x00, 0x02, 0x00, 0x00,
                                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                                         0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00}));
}

TEST(ZoOBufferStream, WriteText) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    // INT64_MIN is included because its magnitude cannot be held as a positive int64 value.
    for (const Case& c : {Case{-42, "-42"}, Case{0, "0"}, Case{2147483648LL, "2147483648"},
                          Case{INT64_MIN, "-9223372036854775808"}}) {
        // A 2-byte step forces growth during every longer number.
        ZoOBufferStream s(2);
        s.WriteText(c.value);
        EXPECT_EQ(std::string(s.GetBuffer(), s.GetBuffer() + s.GetPosition()), c.text);
    }
    ZoOBufferStream s(2);
    // Null and empty text write nothing and do not mark the stream full.
    s.WriteText(static_cast<const char*>(nullptr));
    s.WriteText("");
    EXPECT_EQ(s.GetPosition(), 0u);
    EXPECT_FALSE(s.IsFull());
}

TEST(ZoOBufferStream, DetachHandsOverBuffer) {
    ZoOBufferStream s(8);
    s.WriteText("xyz");
    // The caller now owns the bytes and must release them with free.
    std::uint8_t* bytes = s.DetachBuffer();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "xyz", 3), 0);
    std::free(bytes);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetPosition(), 0u);
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_FALSE(s.IsFull());
    EXPECT_EQ(s.DetachBuffer(), nullptr);  // no longer owning
    // After detaching, the stream owns no buffer and will not allocate one, so any write marks it
    // full.
    s.WriteText("a");                       // a non-owning stream never grows
    EXPECT_TRUE(s.IsFull());
    EXPECT_EQ(s.GetBuffer(), nullptr);
}

TEST(ZoIBufferStream, ReadPastEndZeroFills) {
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    ZoIBufferStream in(data, 6);
    std::uint8_t two[2];
    // Read returns a pointer into the source at the position where the read began.
    EXPECT_EQ(in.Read(two, 2), data);
    std::uint8_t ten[10];
    std::memset(ten, 0xEE, sizeof ten);
    EXPECT_EQ(in.Read(ten, 10), data + 2);
    // Only 4 bytes remain, so the rest of the destination is zero-filled and the position stops at
    // the end.
    EXPECT_EQ(std::vector<std::uint8_t>(ten, ten + 10), (std::vector<std::uint8_t>{3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.GetPosition(), 6u);
    EXPECT_EQ(in.GetSizeRemaining(), 0u);
    EXPECT_EQ(in.PeekByte(), 0);
}

TEST(ZoIBufferStream, SkipStopsAtEnd) {
    const std::uint8_t data[4] = {1, 2, 3, 4};
    ZoIBufferStream in(data, 4);
    // A null destination skips bytes without copying them.
    in.Read(nullptr, 3);
    EXPECT_FALSE(in.AtEnd());
    EXPECT_EQ(in.PeekByte(), 4);
    // A skip past the end stops at the end.
    in.Read(nullptr, 100);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.GetPosition(), 4u);
    EXPECT_EQ(in.GetSizeRemaining(), 0u);
    std::uint8_t b = 0xEE;
    in.Read(&b, 1);
    EXPECT_EQ(b, 0);
}

TEST(ZoIBufferStream, PeeksAndSearch) {
    const std::uint8_t data[6] = {'a', 'b', 0x34, 0x12, 'c', 'b'};
    ZoIBufferStream in(data, 6);
    // Search returns the match's distance from the cursor plus one and leaves the cursor in place;
    // 'a' at the cursor gives 1 and 0 means not found.
    EXPECT_EQ(in.Search('a'), 1u);
    EXPECT_EQ(in.Search('b'), 2u);
    EXPECT_EQ(in.Search('z'), 0u);
    in.SetPosition(2);
    EXPECT_EQ(in.PeekWord(), 0x1234);
    // The four bytes at position 2 read little-endian give 0x62631234.
    EXPECT_EQ(in.PeekLong(), 0x62631234u);
    // From position 2, the 'b' at index 5 is 3 bytes ahead, so the result is 4.
    EXPECT_EQ(in.Search('b'), 4u);
    in.swapBytes = true;
    EXPECT_EQ(in.PeekWord(), 0x3412);
    in.SetPosition(5);
    // Only one byte remains, so multi-byte peeks return 0 rather than a partial value.
    EXPECT_EQ(in.PeekWord(), 0);
    EXPECT_EQ(in.PeekLong(), 0u);
    EXPECT_EQ(in.PeekByte(), 'b');
    // SetPosition clamps to the data length, here 6.
    in.SetPosition(99);
    EXPECT_EQ(in.GetPosition(), 6u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Search('b'), 0u);
}

TEST(ZoIBufferStream, AttachedBufferIsReleased) {
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(3));
    std::memcpy(bytes, "abc", 3);
    // The stream is given a malloc'd block so that attaching can hand it over for release.
    ZoIBufferStream in(bytes, 3);
    in.AttachBuffer();  // the sanitizer build reports a leak if this is not honoured
    EXPECT_EQ(in.Search('c'), 3u);
}
