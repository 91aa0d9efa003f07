/*
 * Implements the reference-counted blob: one heap block holding a 24-byte header and the payload,
 * plus static header operations for callers that hold only a BlobHeader. Every block enters
 * through Adopt, which records its size and sets the header pointer only when a whole header fits.
 * After that, payload and checksum reads stay within both totalLength and the bytes held. Stamps
 * come from NextStamp, whose previous second and sequence are shared process-wide under one mutex.
 * SetTimeStamp writes the checksum last because the sum includes the stamp fields.
 */
#include "core/ZoBlob.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/ShowBlob.h"
#include "core/ZoLog.h"
#include "platform/ArchiveValue.h"
#include "platform/Clock.h"

namespace {

// The state of the stamper: the second and sequence of the previous stamp.
std::mutex& StampMutex() {
    static std::mutex m;
    return m;
}
std::uint32_t oldSeconds = 0;
std::uint16_t oldSequence = 0;

// The next stamp's store time and sequence (uses the sequence up).
void NextStamp(std::uint32_t& seconds, std::uint16_t& sequence) {
    // The clock is read under the lock, so that stamps taken one after another see rising
    // seconds and their sequences never repeat within a second.
    std::lock_guard<std::mutex> lock(StampMutex());
    const double since2001 = platform::secondsSince1970(platform::now()) - platform::kSecondsFrom1970To2001;
    const std::int64_t whole = static_cast<std::int64_t>(since2001);  // truncated toward zero
    // Going through a 64-bit unsigned value keeps the low 32 bits of the count, so the store time
    // is the whole seconds modulo 2^32.
    seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
    // Three stamps in second 500 get sequences 0, 1 and 2; the first stamp in any other second,
    // earlier or later, restarts at 0.
    sequence = seconds == oldSeconds ? static_cast<std::uint16_t>(oldSequence + 1) : 0;
    oldSeconds = seconds;
    oldSequence = sequence;
}

// The bytes of a blob that may be read: what its header claims, within what is held.
std::uint64_t Usable(const BlobHeader* header, std::uint64_t bytesHeld) {
    // A header claiming 100 bytes in a 40-byte block yields 40; one claiming 26 in a 64-byte block
    // yields 26.
    return std::min<std::uint64_t>(header->totalLength, bytesHeld);
}

bool IsStamped(const BlobHeader& h) {
    return h.checksum != 0 || h.stampStoreTime != 0 || h.stampSequence != 0 || h.stampConsole != 0;
}

void LogSanity(const char* text) { ZoLog::Log(0, text); }

const char kHex[] = "0123456789ABCDEF";

// Writes exactly `digits` uppercase hex digits, most significant first, with no terminator, and
// advances `at`: 0x1A with 4 digits gives 001A; higher bits are dropped.
void PutHex(char*& at, std::uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) *at++ = kHex[(value >> (4 * i)) & 0xF];
}

std::string Format(const char* format, long long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void ZoBlob::Adopt(std::uint8_t* adopted, std::uint32_t size) {
    block = adopted;
    blockSize = adopted ? size : 0;
    // A block too short for a header is kept (and freed) but never read.
    header = adopted && size >= kBlobHeaderSize ? reinterpret_cast<BlobHeader*>(adopted) : nullptr;
}

ZoBlob::ZoBlob(BlobHeader* adopted, std::uint32_t size, std::int16_t userValue_, bool userFlag_)
    : userValue(userValue_), userFlag(userFlag_) {
    Adopt(reinterpret_cast<std::uint8_t*>(adopted), size);
}

ZoBlob::ZoBlob(std::uint16_t classID, std::uint16_t subClassID, std::uint32_t index, std::uint16_t version,
               std::uint32_t payloadSize, std::int16_t userValue_, bool userFlag_)
    : ZoBlob(nullptr, payloadSize, classID, subClassID, index, version, userValue_, userFlag_) {}

ZoBlob::ZoBlob(const void* payload, std::uint32_t length, std::uint16_t classID, std::uint16_t subClassID,
               std::uint32_t index, std::uint16_t version, std::int16_t userValue_, bool userFlag_)
    : userValue(userValue_), userFlag(userFlag_) {
    // The total must fit in 32 bits; on overflow, as on a failed calloc, the blob keeps no block
    // and answers as a blob without header.
    if (length > 0xFFFFFFFFu - kBlobHeaderSize) return;
    const std::uint32_t total = length + kBlobHeaderSize;
    auto* made = static_cast<std::uint8_t*>(std::calloc(total, 1));
    if (!made) return;
    if (payload && length) std::memcpy(made + kBlobHeaderSize, payload, length);
    Adopt(made, total);
    // Header fields go in before SetTimeStamp, since the checksum it computes sums them.
    header->classID = classID;
    header->subClassID = subClassID;
    header->version = version;
    header->index = index;
    header->totalLength = total;
    SetTimeStamp();
}

ZoBlob::ZoBlob(const TRef<ZoData*>& data) {
    // Each of these failures returns before Adopt, leaving the blob without header; the
    // totalLength inside the copied bytes is kept as it is.
    if (!data || data->GetDataLength() < kBlobHeaderSize || !data->GetDataPtr()) return;
    const std::uint32_t size = data->GetDataLength();
    auto* copied = static_cast<std::uint8_t*>(std::malloc(size));
    if (!copied) return;
    std::memcpy(copied, data->GetDataPtr(), size);
    Adopt(copied, size);
    // The stamp's checksum reaches only the bytes copied, whatever the header claims.
    SetTimeStamp();
}

ZoBlob::ZoBlob(std::span<const std::uint8_t> dataObject) {
    if (ShowBlob::isShowBlob(dataObject)) {
        // An accepted blob is copied whole, including any bytes past its totalLength; Usable keeps
        // reads within the claimed length.
        const auto size = static_cast<std::uint32_t>(dataObject.size());
        auto* copied = static_cast<std::uint8_t*>(std::malloc(size));
        if (!copied) return;
        std::memcpy(copied, dataObject.data(), size);
        Adopt(copied, size);
        return;
    }
    // Otherwise the bytes become the payload of a fresh header whose stamp fields stay zero, so
    // the blob counts as unstamped.
    if (dataObject.size() > 0xFFFFFFFFu - kBlobHeaderSize) return;
    const auto total = static_cast<std::uint32_t>(dataObject.size() + kBlobHeaderSize);
    auto* made = static_cast<std::uint8_t*>(std::calloc(total, 1));
    if (!made) return;
    if (!dataObject.empty()) std::memcpy(made + kBlobHeaderSize, dataObject.data(), dataObject.size());
    Adopt(made, total);
    header->totalLength = total;
}

ZoBlob::~ZoBlob() { std::free(block); }

ZoBlob* ZoBlob::IncRefCount() {
    ++refCount;
    return this;
}

void ZoBlob::DecRefCount() {
    // Deletes at 0 or below; nothing may touch the blob after the call that drops the last
    // reference.
    if (--refCount <= 0) delete this;
}

// ---------------------------------------------------------------------------------------------
// Header and stamp

namespace {

std::uint16_t Checksum(const std::uint8_t* bytes, std::uint64_t claimed, std::uint64_t bytesHeld) {
    // A totalLength of 26 sums 11 words, bytes 2 through 23, leaving out the first word and the
    // blob's last word; 27 also gives 11, since the division drops the odd byte.
    if (claimed < 6) return 0;
    const std::uint64_t words = claimed / 2 - 2;
    std::uint16_t sum = 0;
    for (std::uint64_t i = 0; i < words; ++i) {
        const std::uint64_t at = 2 + 2 * i;
        if (at + 2 > bytesHeld) break;  // never past the bytes held
        sum = static_cast<std::uint16_t>(sum + (bytes[at] | bytes[at + 1] << 8));
    }
    return sum;
}

} // namespace

std::uint16_t ZoBlob::ComputeCheckSum(const BlobHeader* h, std::uint64_t bytesHeld) {
    if (!h) return 0;
    return Checksum(reinterpret_cast<const std::uint8_t*>(h), h->totalLength, bytesHeld);
}

// Decodes the header with LoadBlobHeader instead of casting, so the bytes need no alignment.
std::uint16_t ZoBlob::ComputeCheckSum(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kBlobHeaderSize) return 0;
    return Checksum(bytes.data(), LoadBlobHeader(bytes.data()).totalLength, bytes.size());
}

void ZoBlob::SetTimeStamp(BlobHeader* h, std::uint64_t bytesHeld) {
    if (!h) return;
    std::uint32_t seconds = 0;
    std::uint16_t sequence = 0;
    NextStamp(seconds, sequence);
    // The stamp fields are written before the checksum because they lie inside the words it sums;
    // the other order would store a checksum that Sanity rejects.
    h->stampSequence = sequence;
    h->stampStoreTime = seconds;
    h->stampConsole = 0;
    h->checksum = ComputeCheckSum(h, bytesHeld);
}

bool ZoBlob::AreStampsEqual(const BlobHeader* a, const BlobHeader* b) {
    if (!a || !b) return a == b;
    return a->checksum == b->checksum && a->stampConsole == b->stampConsole &&
           a->stampSequence == b->stampSequence && a->stampStoreTime == b->stampStoreTime;
}

// Takes a sequence from the shared stamper, so a SetTimeStamp later in the same second gets the
// next sequence, not this one.
void ZoBlob::CreateNowStamp(BlobTimeStamp& stamp) {
    std::uint32_t seconds = 0;
    std::uint16_t sequence = 0;
    NextStamp(seconds, sequence);
    stamp.checksum = 0;
    stamp.stampSequence = sequence;
    stamp.stampStoreTime = seconds;
    stamp.stampConsole = 0;
}

std::uint32_t ZoBlob::Sanity(const BlobHeader* h, std::uint16_t classID, std::uint16_t subClassID,
                             std::uint32_t index, std::uint64_t length) {
    // This check comes before the null check, so a held length of 1 to 23 is fatal and logged even
    // for a null header, while a null header alone is fatal without a log line.
    if (length >= 1 && length < kBlobHeaderSize) {
        LogSanity("\u2022 Blob Sanity. Fatal Header Error 1");
        return kBlobSanityFatal;
    }
    if (!h) return kBlobSanityFatal;
    if (h->totalLength < kBlobMinTotalLength) {
        LogSanity("\u2022 Blob Sanity. Fatal Header Error 2");
        return kBlobSanityFatal;
    }
    std::uint32_t bits = 0;
    if (h->classID != classID) bits |= kBlobSanityClassID;
    if (h->subClassID != subClassID) bits |= kBlobSanitySubClassID;
    // Mismatches accumulate: class 5 where 6 is expected, with 100 bytes claimed of 80 held,
    // returns 0x8000 | 0x400000 = 0x408000 without checking the checksum.
    if (index != 0 && h->index != index) bits |= kBlobSanityIndex;
    if (length != 0 && h->totalLength > length) {
        LogSanity("\u2022 Blob Sanity. Fatal Length Error 1");
        return bits | kBlobSanityLength;
    }
    const std::uint64_t held = length != 0 ? length : kBlobBytesFromHeader;
    if (IsStamped(*h) && h->checksum != ComputeCheckSum(h, held)) bits |= kBlobSanityChecksum;
    if (bits == 0) return 0;
    ZoLog::Log(0, "x\u2022 Blob Sanity.  Code: ", bits);
    return bits;
}

std::uint32_t ZoBlob::Sanity(const TRef<ZoBlob*>& blob, std::uint16_t classID, std::uint16_t subClassID,
                             std::uint32_t index, std::uint64_t length) {
    if (!blob) return 0;
    if (!blob->header) {
        LogSanity("\u2022 Blob Sanity. Zero Data Ptr");
        return 1;
    }
    const std::uint64_t held = blob->blockSize;
    // The held length is capped by the block: 0 uses blockSize, and 500 for a 100-byte block uses
    // 100, so a header claiming more than the block holds reports kBlobSanityLength.
    return Sanity(blob->header, classID, subClassID, index, length != 0 ? std::min(length, held) : held);
}

// ---------------------------------------------------------------------------------------------
// Dumps

std::string ZoBlob::Dump(const BlobHeader* h, std::uint16_t maxLines, std::uint64_t bytesHeld) {
    if (!h) return std::string();
    std::string text = Format("Blob for Class: %lld ", h->classID);
    if (h->subClassID == 1) text += "(Edit) ";
    else if (h->subClassID == 220) text += "Labels ";
    else if (h->subClassID != 0) text += Format("Unknown/Invalid SubID: %lld ", h->subClassID);
    // A console above 9000 is shown less 9000: 9003 prints as 3.
    const int console = h->stampConsole > 9000 ? h->stampConsole - 9000 : h->stampConsole;
    text += "time:  Console: " + std::to_string(console) + " Seq: " + std::to_string(h->stampSequence) + " ";
    text += "Index: " + std::to_string(static_cast<std::int32_t>(h->index)) +
            " Version: " + std::to_string(h->version) +
            "  Length: " + std::to_string(static_cast<std::int32_t>(h->totalLength)) + " ";

    const std::uint64_t usable = Usable(h, bytesHeld);
    if (usable <= kBlobHeaderSize || maxLines == 0) return text;
    const auto* payload = reinterpret_cast<const std::uint8_t*>(h) + kBlobHeaderSize;
    const std::uint64_t length = usable - kBlobHeaderSize;
    std::uint64_t at = 0;
    char item[32];
    // Each line starts with the payload offset in six hex digits, then up to 16 items: a
    // little-endian word, or one byte for a final odd byte, so 01 02 03 04 05 prints 0201 0403 05.
    for (std::uint32_t line = 0; line < maxLines && at < length; ++line) {
        std::snprintf(item, sizeof item, "  %06llX -", static_cast<unsigned long long>(at));
        text += '\n';
        text += item;
        for (int i = 0; i < 16 && at < length; ++i) {
            if (at + 1 < length) {
                std::snprintf(item, sizeof item, " %04X", payload[at] | payload[at + 1] << 8);
                at += 2;
            } else {
                std::snprintf(item, sizeof item, " %02X", payload[at]);
                at += 1;
            }
            text += item;
        }
    }
    if (at < length) text += "...";
    return text;
}

void ZoBlob::Dump(const BlobHeader* h, char* text, std::uint32_t capacity, bool full, std::uint64_t bytesHeld) {
    if (!text || capacity == 0) return;
    // The five header fields take 25 characters (four hex digits and a space each), so 26 is the
    // least capacity that also holds the terminator.
    if (!h || capacity <= 25) {
        text[0] = '\0';
        return;
    }
    char* at = text;
    PutHex(at, h->classID, 4), *at++ = ' ';
    PutHex(at, h->subClassID, 4), *at++ = ' ';
    PutHex(at, h->version, 4), *at++ = ' ';
    PutHex(at, h->index & 0xFFFF, 4), *at++ = ' ';
    PutHex(at, h->totalLength & 0xFFFF, 4), *at++ = ' ';
    // The full fields add 19 characters; requiring 20 spare leaves room for the terminator.
    if (full && capacity - 25 >= 20) {
        PutHex(at, h->checksum, 4), *at++ = ' ';
        PutHex(at, h->stampSequence, 4), *at++ = ' ';
        PutHex(at, h->stampStoreTime, 8), *at++ = ' ';
    }
    const std::uint64_t usable = Usable(h, bytesHeld);
    const auto* payload = reinterpret_cast<const std::uint8_t*>(h) + kBlobHeaderSize;
    const std::uint64_t length = usable > kBlobHeaderSize ? usable - kBlobHeaderSize : 0;
    // Each byte takes at most three characters (a group space every four bytes, then two digits);
    // continuing only while more than four remain leaves room for the NUL.
    for (std::uint64_t i = 0; i < length && capacity - static_cast<std::uint32_t>(at - text) > 4; ++i) {
        if (i % 4 == 0) *at++ = ' ';
        PutHex(at, payload[i], 2);
    }
    *at = '\0';
}

// ---------------------------------------------------------------------------------------------
// Members

std::uint64_t ZoBlob::UsableLength() const { return header ? Usable(header, blockSize) : 0; }

// Null when the usable length leaves no byte after the header, even if the block is longer than
// the header claims.
std::uint8_t* ZoBlob::GetDataPtr() const {
    return UsableLength() > kBlobHeaderSize ? reinterpret_cast<std::uint8_t*>(header) + kBlobHeaderSize : nullptr;
}

std::uint32_t ZoBlob::GetDataLength() const {
    const std::uint64_t usable = UsableLength();
    return usable > kBlobHeaderSize ? static_cast<std::uint32_t>(usable - kBlobHeaderSize) : 0;
}

bool ZoBlob::IsEmtpy() const { return GetDataLength() == 0; }

void ZoBlob::SetClassID(std::uint16_t classID) {
    if (header) header->classID = classID;
}

void ZoBlob::SetSubClassID(std::uint16_t subClassID) {
    if (header) header->subClassID = subClassID;
}

void ZoBlob::SetVersion(std::uint16_t version) {
    if (header) header->version = version;
}

void ZoBlob::SetIndex(std::uint32_t index) {
    if (header) header->index = index;
}

// Bounds the checksum to blockSize, so a header claiming more than the block holds cannot make it
// read past the block.
void ZoBlob::SetTimeStamp() {
    if (header) SetTimeStamp(header, blockSize);
}

std::uint16_t ZoBlob::ComputeCheckSum() const { return header ? ComputeCheckSum(header, blockSize) : 0; }

BlobTimeStamp ZoBlob::GetTimeStamp() const {
    BlobTimeStamp stamp;
    GetTimeStamp(stamp);
    return stamp;
}

void ZoBlob::GetTimeStamp(BlobTimeStamp& stamp) const {
    stamp = BlobTimeStamp{};
    if (!header) return;
    stamp.checksum = header->checksum;
    stamp.stampSequence = header->stampSequence;
    stamp.stampStoreTime = header->stampStoreTime;
    stamp.stampConsole = header->stampConsole;
}

bool ZoBlob::ComparePayload(const BlobHeader* other) const {
    if (!header || !other || header->totalLength != other->totalLength) return false;
    const std::uint64_t usable = UsableLength();
    // A blob whose block holds less than its header claims cannot show the same payload.
    if (usable != header->totalLength) return false;
    if (usable <= kBlobHeaderSize) return true;
    return std::memcmp(reinterpret_cast<const std::uint8_t*>(header) + kBlobHeaderSize,
                       reinterpret_cast<const std::uint8_t*>(other) + kBlobHeaderSize, usable - kBlobHeaderSize) == 0;
}

bool ZoBlob::IsBlobStale(const TRef<ZoBlob*>& other) const {
    // A missing or headerless other yields true; a headerless this yields false.
    if (!other || !other->header) return true;
    if (!header) return false;
    const BlobHeader& a = *header;
    const BlobHeader& b = *other->header;
    if (a.classID != b.classID || a.subClassID != b.subClassID || a.version != b.version || a.index != b.index ||
        a.stampConsole != b.stampConsole || a.stampStoreTime == 0) {
        return false;
    }
    // Signed 64-bit, so an older this gives a negative value: store times 1000 and 970 give true,
    // 1000 and 900 false, and equal times with sequences 3 and 2 true.
    const std::int64_t newer = static_cast<std::int64_t>(a.stampStoreTime) - b.stampStoreTime;
    if (newer >= 1 && newer <= 60) return true;
    return newer == 0 && a.stampSequence > b.stampSequence;
}

TRef<ZoBlob*> ZoBlob::Clone(std::uint32_t newIndex) const {
    if (!header) return TRef<ZoBlob*>();
    // The whole block is copied, including bytes past totalLength, and the user value and flag
    // carry over; the returned TRef brings the new count to 1.
    auto* copied = static_cast<std::uint8_t*>(std::malloc(blockSize));
    if (!copied) return TRef<ZoBlob*>();
    std::memcpy(copied, block, blockSize);
    TRef<ZoBlob*> copy(new ZoBlob(reinterpret_cast<BlobHeader*>(copied), blockSize, userValue, userFlag));
    // With index 0 the copy keeps the source's index and stamp, so operator== finds the two equal.
    if (newIndex != 0) {
        copy->SetIndex(newIndex);
        copy->SetTimeStamp();
    }
    return copy;
}

std::string ZoBlob::Dump(std::uint16_t maxLines) const { return header ? Dump(header, maxLines, blockSize) : std::string(); }

void ZoBlob::Dump(char* text, std::uint32_t capacity, bool full) const {
    if (!header) {
        if (text && capacity) text[0] = '\0';
        return;
    }
    Dump(header, text, capacity, full, blockSize);
}

bool operator==(const TRef<ZoBlob*>& a, const TRef<ZoBlob*>& b) {
    if (!a || !b) return !a && !b;
    const BlobHeader* ha = a->GetHeader();
    const BlobHeader* hb = b->GetHeader();
    if (!ha || !hb) return !ha && !hb;
    // Only the 24 header bytes are compared, stamp and checksum included; payload bytes are not
    // read, so equal payloads with different stamps compare unequal.
    return std::memcmp(ha, hb, sizeof(BlobHeader)) == 0;
}
