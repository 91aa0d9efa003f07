// Blobs: the 24-byte header, checksum, time stamp, sanity check, dumps, staleness, copies,
// the header accessors on byte data, and blobs whose headers claim more than they hold.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ShowBlob.h"
#include "core/ZoBlob.h"
#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixes the clock at `seconds` after 2001-01-01 00:00:00 UTC for its lifetime.
class FixedClock {
public:
    explicit FixedClock(double seconds) {
        previous_ = platform::setClockSource([this] { return time_; });
        Set(seconds);
    }
    ~FixedClock() { platform::setClockSource(previous_); }
    void Set(double seconds) { time_ = platform::timeFromSecondsSince1970(seconds + 978307200.0); }

private:
    platform::TimePoint time_;
    std::function<platform::TimePoint()> previous_;
};

// A heap block holding a copy of the bytes, for a blob to adopt.
BlobHeader* Block(const Bytes& b) {
    auto* block = static_cast<std::uint8_t*>(std::malloc(b.size()));
    std::memcpy(block, b.data(), b.size());
    return reinterpret_cast<BlobHeader*>(block);
}

Bytes HeaderBytes(std::uint16_t classID, std::uint16_t version, std::uint32_t total) {
    Bytes b(24, 0);
    b[2] = static_cast<std::uint8_t>(classID), b[3] = static_cast<std::uint8_t>(classID >> 8);
    b[12] = static_cast<std::uint8_t>(version);
    for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return b;
}

// The 26-byte blob of class 189, version 1, index 0 with the payload word 0x1234, unstamped.
Bytes SmallBlob() {
    Bytes b = HeaderBytes(189, 1, 26);
    b.push_back(0x34);
    b.push_back(0x12);
    return b;
}

} // namespace

TEST(Blob, ChecksumSpansTheHeaderAndPayloadButNotTheLastWord) {
    Bytes b = SmallBlob();
    // 189 + 1 + 26; the payload word is the blob's last word and not covered.
    EXPECT_EQ(ZoBlob::ComputeCheckSum(b), 216);
    b.push_back(0x01);
    b.push_back(0x00);
    b[20] = 28;
    EXPECT_EQ(ZoBlob::ComputeCheckSum(b), 216 - 26 + 28 + 0x1234);
    // Words wrap around at 16 bits.
    Bytes wrap = HeaderBytes(0xFFFF, 0, 28);
    wrap.push_back(0x02);
    wrap.push_back(0x00);
    wrap.push_back(0x00);
    wrap.push_back(0x00);
    EXPECT_EQ(ZoBlob::ComputeCheckSum(wrap), static_cast<std::uint16_t>(0xFFFF + 28 + 2));
    // A header-only blob sums the ten words at offsets 2 to 20.
    EXPECT_EQ(ZoBlob::ComputeCheckSum(HeaderBytes(5, 3, 24)), 5 + 3 + 24);
    EXPECT_EQ(ZoBlob::ComputeCheckSum(HeaderBytes(5, 3, 5)), 0);
}

TEST(Blob, StampsCountWithinASecond) {
    FixedClock clock(1000.75);
    ZoBlob a(nullptr, 2, 189, 0, 7, 1, 0, false);
    ZoBlob b(nullptr, 2, 189, 0, 7, 1, 0, false);
    ZoBlob c(nullptr, 2, 189, 0, 7, 1, 0, false);
    EXPECT_EQ(a.GetHeader()->stampStoreTime, 1000u);
    EXPECT_EQ(a.GetHeader()->stampSequence, 0);
    EXPECT_EQ(b.GetHeader()->stampSequence, 1);
    EXPECT_EQ(c.GetHeader()->stampSequence, 2);
    clock.Set(1001.0);
    ZoBlob d(nullptr, 2, 189, 0, 7, 1, 0, false);
    EXPECT_EQ(d.GetHeader()->stampStoreTime, 1001u);
    EXPECT_EQ(d.GetHeader()->stampSequence, 0);
    // The stamp's checksum is that of the stamped header.
    EXPECT_EQ(d.GetHeader()->checksum, d.ComputeCheckSum());
    EXPECT_EQ(d.GetHeader()->stampConsole, 0);

    // A stamp made now uses a sequence number up, and carries no checksum.
    BlobTimeStamp now;
    ZoBlob::CreateNowStamp(now);
    EXPECT_EQ(now, (BlobTimeStamp{0, 1, 1001, 0}));
    d.SetTimeStamp();
    EXPECT_EQ(d.GetTimeStamp().stampSequence, 2);

    // The 16-bit sequence wraps.
    clock.Set(5000.0);
    BlobHeader* h = d.GetHeader();
    for (int i = 0; i < 65536; ++i) ZoBlob::SetTimeStamp(h, d.GetBlockSize());
    EXPECT_EQ(h->stampSequence, 65535);
    ZoBlob::SetTimeStamp(h, d.GetBlockSize());
    EXPECT_EQ(h->stampSequence, 0);
}

TEST(Blob, ConstructionAndPayload) {
    FixedClock clock(2000.0);
    const std::uint8_t payload[] = {1, 2, 3, 4, 5};
    ZoBlob blob(payload, 5, 189, 1, 9, 2, 1, false);
    const BlobHeader* h = blob.GetHeader();
    EXPECT_EQ(h->classID, 189);
    EXPECT_EQ(h->subClassID, 1);
    EXPECT_EQ(h->index, 9u);
    EXPECT_EQ(h->version, 2);
    EXPECT_EQ(h->totalLength, 29u);
    EXPECT_EQ(blob.GetDataLength(), 5u);
    EXPECT_EQ(std::memcmp(blob.GetDataPtr(), payload, 5), 0);
    EXPECT_FALSE(blob.IsEmtpy());
    EXPECT_EQ(blob.GetUserValue(), 1);

    ZoBlob empty(189, 0, 0, 1, 0, 0, false);
    EXPECT_EQ(empty.GetHeader()->totalLength, 24u);
    EXPECT_EQ(empty.GetDataLength(), 0u);
    EXPECT_EQ(empty.GetDataPtr(), nullptr);
    EXPECT_TRUE(empty.IsEmtpy());

    // Setters change the field, not the checksum.
    const std::uint16_t before = blob.GetHeader()->checksum;
    blob.SetClassID(10);
    blob.SetSubClassID(220);
    blob.SetVersion(3);
    blob.SetIndex(4);
    EXPECT_EQ(blob.GetHeader()->classID, 10);
    EXPECT_EQ(blob.GetHeader()->subClassID, 220);
    EXPECT_EQ(blob.GetHeader()->checksum, before);
}

TEST(Blob, SanityBitsAndLogLines) {
    FixedClock clock(3000.0);
    ZoBlob fresh(nullptr, 2, 189, 0, 0, 1, 0, false);
    const BlobHeader* h = fresh.GetHeader();
    platform::ScopedLogCapture log;
    EXPECT_EQ(ZoBlob::Sanity(h, 189, 0, 0, 0), 0u);
    EXPECT_EQ(ZoBlob::Sanity(h, 189, 0, 0, 26), 0u);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(ZoBlob::Sanity(h, 188, 0, 0, 0), 0x8000u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "\u2022 Blob Sanity.  Code:  00008000");
    log.clear();

    EXPECT_EQ(ZoBlob::Sanity(h, 188, 1, 5, 0), 0x8000u | 0x4000u | 0x2000u);
    EXPECT_EQ(ZoBlob::Sanity(h, 189, 0, 0, 20), 0x80000000u);
    EXPECT_EQ(log.lines().back(), "\u2022 Blob Sanity. Fatal Header Error 1");
    // More claimed than held: the class bits and the length bit, at once.
    EXPECT_EQ(ZoBlob::Sanity(h, 188, 0, 0, 25), 0x8000u | 0x400000u);
    EXPECT_EQ(log.lines().back(), "\u2022 Blob Sanity. Fatal Length Error 1");

    // A changed payload breaks a stamped blob's checksum...
    fresh.GetDataPtr()[0] ^= 0xFF;
    ZoBlob copy(nullptr, 4, 189, 0, 0, 1, 0, false);
    copy.GetDataPtr()[0] = 1;
    EXPECT_EQ(ZoBlob::Sanity(copy.GetHeader(), 189, 0, 0, 28), 0x800000u);
    // ...but an unstamped header passes the checksum test whatever it holds.
    Bytes unstamped = SmallBlob();
    unstamped[24] = 0x99;
    EXPECT_EQ(ZoBlob::Sanity(reinterpret_cast<const BlobHeader*>(unstamped.data()), 189, 0, 0, 26), 0u);

    // A total length below 26 cannot hold a stream and is refused.
    log.clear();
    const Bytes headerOnly = HeaderBytes(189, 1, 24);
    EXPECT_EQ(ZoBlob::Sanity(reinterpret_cast<const BlobHeader*>(headerOnly.data()), 189, 0, 0, 24), 0x80000000u);
    EXPECT_EQ(log.lines().back(), "\u2022 Blob Sanity. Fatal Header Error 2");
}

TEST(Blob, SanityOfReferences) {
    platform::ScopedLogCapture log;
    EXPECT_EQ(ZoBlob::Sanity(TRef<ZoBlob*>(), 189, 0, 0, 0), 0u);
    // A block too short for a header leaves the blob without one.
    auto* tiny = static_cast<BlobHeader*>(std::malloc(10));
    std::memset(tiny, 0, 10);
    TRef<ZoBlob*> headerless(new ZoBlob(tiny, 10, 1, false));
    EXPECT_EQ(ZoBlob::Sanity(headerless, 189, 0, 0, 0), 1u);
    EXPECT_EQ(log.lines().back(), "\u2022 Blob Sanity. Zero Data Ptr");
    EXPECT_EQ(headerless->GetDataLength(), 0u);
    EXPECT_TRUE(headerless->IsEmtpy());

    // A file's bytes whose header claims more than the file: refused by the length the blob
    // knows, even when the caller passes none.
    Bytes file = SmallBlob();
    file[20] = 0xFF;
    file[21] = 0xFF;
    TRef<ZoBlob*> liar(new ZoBlob(Block(file), static_cast<std::uint32_t>(file.size()), 1, false));
    EXPECT_EQ(ZoBlob::Sanity(liar, 189, 0, 0, 0), 0x400000u);
    EXPECT_EQ(liar->GetDataLength(), 2u);  // only the bytes held
    EXPECT_EQ(ZoBlob::Sanity(TRef<ZoBlob*>(new ZoBlob(Block(SmallBlob()), 26, 1, false)), 189, 0, 0, 0), 0u);
}

TEST(Blob, Dumps) {
    const Bytes b = SmallBlob();
    const auto* h = reinterpret_cast<const BlobHeader*>(b.data());
    char text[64];
    ZoBlob::Dump(h, text, 40, false);
    EXPECT_STREQ(text, "00BD 0000 0001 0000 001A  3412");
    ZoBlob::Dump(h, text, 64, true);
    EXPECT_STREQ(text, "00BD 0000 0001 0000 001A 0000 0000 00000000  3412");
    ZoBlob::Dump(h, text, 25, true);
    EXPECT_STREQ(text, "");
    // Payload bytes stop while more than four characters of room remain.
    ZoBlob::Dump(h, text, 30, false);
    EXPECT_STREQ(text, "00BD 0000 0001 0000 001A  34");

    EXPECT_EQ(ZoBlob::Dump(h, 1),
              "Blob for Class: 189 time:  Console: 0 Seq: 0 Index: 0 Version: 1  Length: 26 \n  000000 - 1234");
    EXPECT_EQ(ZoBlob::Dump(h, 0), "Blob for Class: 189 time:  Console: 0 Seq: 0 Index: 0 Version: 1  Length: 26 ");

    // 35 payload bytes: one line of sixteen words, then the rest, with an odd last byte.
    Bytes big = HeaderBytes(7, 2, 24 + 35);
    big[4] = 220;                     // subclass: "Labels "
    big[14] = 0x2A, big[15] = 0x23;  // console 9002 shows as 2
    for (int i = 0; i < 35; ++i) big.push_back(static_cast<std::uint8_t>(i));
    const auto* bh = reinterpret_cast<const BlobHeader*>(big.data());
    const std::string head = "Blob for Class: 7 Labels time:  Console: 2 Seq: 0 Index: 0 Version: 2  Length: 59 ";
    const std::string line1 = "\n  000000 - 0100 0302 0504 0706 0908 0B0A 0D0C 0F0E 1110 1312 1514 1716 1918 1B1A 1D1C 1F1E";
    EXPECT_EQ(ZoBlob::Dump(bh, 1), head + line1 + "...");
    EXPECT_EQ(ZoBlob::Dump(bh, 2), head + line1 + "\n  000020 - 2120 22");
    big[4] = 5;
    EXPECT_EQ(ZoBlob::Dump(bh, 0).substr(0, 50), "Blob for Class: 7 Unknown/Invalid SubID: 5 time:  ");
}

TEST(Blob, Staleness) {
    FixedClock clock(10000.0);
    TRef<ZoBlob*> a(new ZoBlob(nullptr, 2, 189, 0, 3, 1, 0, false));
    TRef<ZoBlob*> b(new ZoBlob(nullptr, 2, 189, 0, 3, 1, 0, false));  // same second, sequence + 1
    EXPECT_TRUE(a->IsBlobStale(TRef<ZoBlob*>()));
    EXPECT_TRUE(b->IsBlobStale(a));   // equally old, higher sequence
    EXPECT_FALSE(a->IsBlobStale(b));
    struct Case {
        std::int64_t aheadBy;
        bool stale;
    };
    for (const Case c : {Case{1, true}, Case{60, true}, Case{61, false}, Case{-1, false}}) {
        a->GetHeader()->stampStoreTime = static_cast<std::uint32_t>(b->GetHeader()->stampStoreTime + c.aheadBy);
        EXPECT_EQ(a->IsBlobStale(b), c.stale) << c.aheadBy;
    }
    a->GetHeader()->stampStoreTime = b->GetHeader()->stampStoreTime + 5;
    a->SetVersion(2);
    EXPECT_FALSE(a->IsBlobStale(b));
    a->SetVersion(1);
    a->GetHeader()->stampConsole = 4;
    EXPECT_FALSE(a->IsBlobStale(b));
    a->GetHeader()->stampConsole = 0;
    a->GetHeader()->stampStoreTime = 0;
    EXPECT_FALSE(a->IsBlobStale(b));
}

TEST(Blob, ClonesAndComparisons) {
    FixedClock clock(20000.0);
    const std::uint8_t payload[] = {1, 2, 3, 4};
    TRef<ZoBlob*> a(new ZoBlob(payload, 4, 189, 0, 3, 1, 0, false));
    TRef<ZoBlob*> same = a->Clone(0);
    EXPECT_TRUE(a == same);
    EXPECT_NE(a.Get(), same.Get());
    EXPECT_EQ(same->GetRefCount(), 1);
    EXPECT_TRUE(a->ComparePayload(same->GetHeader()));
    EXPECT_TRUE(ZoBlob::AreStampsEqual(a->GetHeader(), same->GetHeader()));

    TRef<ZoBlob*> other = a->Clone(8);
    EXPECT_EQ(other->GetHeader()->index, 8u);
    EXPECT_EQ(other->GetHeader()->stampSequence, 1);  // stamped anew
    EXPECT_TRUE(a != other);
    EXPECT_TRUE(a->ComparePayload(other->GetHeader()));
    EXPECT_FALSE(ZoBlob::AreStampsEqual(a->GetHeader(), other->GetHeader()));
    EXPECT_EQ(ZoBlob::Sanity(other, 189, 0, 8, 0), 0u);

    other->GetDataPtr()[3] = 9;
    EXPECT_FALSE(a->ComparePayload(other->GetHeader()));
    EXPECT_TRUE(TRef<ZoBlob*>() == TRef<ZoBlob*>());
    EXPECT_FALSE(a == TRef<ZoBlob*>());
}

TEST(Blob, FromDataObjects) {
    FixedClock clock(30000.0);
    // A data object holding a whole blob: copied and stamped.
    const Bytes whole = SmallBlob();
    TRef<ZoData*> data(new ZoData(whole.data(), static_cast<std::uint32_t>(whole.size())));
    TRef<ZoBlob*> blob(new ZoBlob(data));
    EXPECT_EQ(blob->GetHeader()->stampStoreTime, 30000u);
    EXPECT_EQ(ZoBlob::Sanity(blob, 189, 0, 0, 0), 0u);
    // One too short for a header gives a blob without header.
    TRef<ZoData*> shortData(new ZoData(whole.data(), 20));
    EXPECT_EQ(TRef<ZoBlob*>(new ZoBlob(shortData))->GetHeader(), nullptr);
    EXPECT_EQ(TRef<ZoBlob*>(new ZoBlob(TRef<ZoData*>()))->GetHeader(), nullptr);
    // Whose header claims more than the object holds: the stamp reads only what was copied.
    Bytes liar = SmallBlob();
    liar[21] = 0x10;
    TRef<ZoData*> liarData(new ZoData(liar.data(), static_cast<std::uint32_t>(liar.size())));
    TRef<ZoBlob*> fromLiar(new ZoBlob(liarData));
    EXPECT_EQ(fromLiar->GetDataLength(), 2u);
    EXPECT_NE(ZoBlob::Sanity(fromLiar, 189, 0, 0, 0), 0u);

    // Platform byte data: an acceptable blob is taken as it is...
    TRef<ZoBlob*> shown(new ZoBlob(std::span<const std::uint8_t>(whole)));
    EXPECT_EQ(std::memcmp(shown->GetHeader(), whole.data(), 26), 0);
    // ...anything else becomes the payload of a zero header that gives its total length.
    const Bytes plain = {7, 7, 7};
    TRef<ZoBlob*> wrapped(new ZoBlob(std::span<const std::uint8_t>(plain)));
    EXPECT_EQ(wrapped->GetHeader()->totalLength, 27u);
    EXPECT_EQ(wrapped->GetHeader()->classID, 0);
    EXPECT_EQ(wrapped->GetHeader()->checksum, 0);
    EXPECT_EQ(wrapped->GetDataLength(), 3u);
    EXPECT_EQ(wrapped->GetDataPtr()[2], 7);
}

TEST(Blob, HeaderAccessorsOnByteData) {
    FixedClock clock(40000.0);
    Bytes b = SmallBlob();
    b[4] = 1, b[16] = 0x44, b[14] = 3;
    EXPECT_EQ(ShowBlob::classID(b), 189);
    EXPECT_EQ(ShowBlob::subClassID(b), 1);
    EXPECT_EQ(ShowBlob::version(b), 1);
    EXPECT_EQ(ShowBlob::stampConsole(b), 3);
    EXPECT_EQ(ShowBlob::index(b), 0x44u);
    EXPECT_EQ(ShowBlob::totalLength(b), 26u);
    EXPECT_EQ(ShowBlob::payloadLength(b), 2u);
    EXPECT_EQ(ShowBlob::payloadLength(HeaderBytes(1, 1, 10)), 0xFFFFFFF2u);  // not clamped
    EXPECT_EQ(ShowBlob::classID(Bytes{1, 2}), 0);                           // not held: 0

    ShowBlob::setStampSequence(b, 5);
    ShowBlob::setStampStoreTime(b, 0x01020304);
    ShowBlob::setClassID(b, 12);
    ShowBlob::setSubClassID(b, 0);
    ShowBlob::setVersion(b, 6);
    ShowBlob::setStampConsole(b, 0);
    ShowBlob::setIndex(b, 9);
    EXPECT_EQ(ShowBlob::stampSequence(b), 5);
    EXPECT_EQ(ShowBlob::stampStoreTime(b), 0x01020304u);
    EXPECT_EQ(ShowBlob::version(b), 6);
    EXPECT_EQ(ShowBlob::index(b), 9u);
    Bytes two = {0, 0};
    ShowBlob::setTotalLength(two, 99);  // no room: nothing
    EXPECT_EQ(two, (Bytes{0, 0}));

    // Acceptance.
    ZoBlob stamped(nullptr, 4, 189, 220, 0, 1, 0, false);
    Bytes good(reinterpret_cast<const std::uint8_t*>(stamped.GetHeader()),
               reinterpret_cast<const std::uint8_t*>(stamped.GetHeader()) + 28);
    EXPECT_EQ(ShowBlob::checksum(good), stamped.GetHeader()->checksum);
    EXPECT_TRUE(ShowBlob::isShowBlob(good));
    EXPECT_TRUE(ShowBlob::isShowBlob(SmallBlob()));  // unstamped
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    for (const Case c : {Case{"class above 233", 2, 234}, Case{"subclass 2", 4, 2}, Case{"checksum", 0, 1},
                         Case{"total length beyond the bytes", 20, 29}, Case{"total length below 26", 20, 25}}) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        EXPECT_FALSE(ShowBlob::isShowBlob(bad)) << c.name;
    }
    EXPECT_FALSE(ShowBlob::isShowBlob(Bytes(good.begin(), good.begin() + 23)));
}

TEST(Blob, BuiltInABufferStreamAroundADescriptorStream) {
    // As the binary profile writer does: header, descriptor stream, total length patched,
    // the buffer adopted by a blob and stamped; the reader's checks then accept it.
    FixedClock clock(50000.0);
    ZoOBufferStream stream(1024);
    stream.WriteBlobHeader(189, 0, 1, 0);
    ZoCDescStream writer(&stream, false);
    writer.OpenList(1);
    writer.WriteCString(27, "Acme");
    writer.CloseList(false);
    writer.WriteUInt32(2, 3061152000u);
    ASSERT_TRUE(writer.Terminate());
    const std::uint32_t total = stream.GetPosition();
    stream.WriteAtPosition(total, 20);
    TRef<ZoBlob*> blob(new ZoBlob(reinterpret_cast<BlobHeader*>(stream.DetachBuffer()), total, 1, false));
    blob->SetTimeStamp();
    EXPECT_EQ(ZoBlob::Sanity(blob, 189, 0, 0, total), 0u);
    EXPECT_EQ(ZoCDesc::SanityCheck(blob->GetDataPtr(), blob->GetDataLength(), 0xFFFF, false), 0u);
    const ZoCDesc body = ZoCDesc::CreateZoCDesc(blob->GetDataPtr(), blob->GetDataLength());
    EXPECT_EQ(body.KeyItem(27).ToNSString(), "Acme");
    EXPECT_EQ(body.NextDesc(2).ToUInt32(), 3061152000u);
}

TEST(Blob, HostileHeadersNeverReadPastTheBytesHeld) {
    // Headers claiming every kind of length over blocks of every small size: every member
    // stays inside the block (AddressSanitizer watches the exact-size blocks).
    for (std::uint32_t held = 0; held <= 40; ++held) {
        for (std::uint32_t claimed : {0u, 5u, 24u, 25u, 26u, held, held + 1, 1000u, 0xFFFFFFFFu}) {
            Bytes b = HeaderBytes(189, 1, claimed);
            b.resize(held, 0xAB);
            auto* block = static_cast<BlobHeader*>(std::malloc(held ? held : 1));
            if (held) std::memcpy(block, b.data(), held);
            TRef<ZoBlob*> blob(new ZoBlob(block, held, 1, false));
            ZoBlob::Sanity(blob, 189, 0, 0, 0);
            blob->GetDataLength();
            blob->ComputeCheckSum();
            blob->Dump(4);
            char text[128];
            blob->Dump(text, sizeof text, true);
            blob->SetTimeStamp();
            TRef<ZoBlob*> copy = blob->Clone(3);
            if (blob->GetDataPtr()) {
                ASSERT_LE(blob->GetDataLength() + 24u, held);
            }
            ShowBlob::isShowBlob(std::span<const std::uint8_t>(b.data(), held));
            ShowBlob::checksum(std::span<const std::uint8_t>(b.data(), held));
        }
    }
}
