/*
 * Implements the kit's file streams over stdio. The base owns the FILE and its buffer. The write
 * stream keeps its own position and the furthest byte written. The read stream reads through a
 * window on one of eight cached blocks: seek and isEof move that window, filbuf fills it from a
 * slot or the file, getByte and getBytes consume it, and stampCurrent records recency for
 * eviction. IsCompound reads a stream's header and rewinds it.
 */
#include "dwg/OdFileBuf.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "dwg/kit/OdRxObject.h"

// ---------------------------------------------------------------------------------------------
// Base

OdBaseFileBuf::~OdBaseFileBuf() { OdBaseFileBuf::close(); }

void OdBaseFileBuf::open(const OdString& fileName, const char* mode) {
    fp_ = std::fopen(fileName.c_str(), mode);
    if (!fp_) throw OdError_CantOpenFile(fileName);
    // The buffer is a member, so it outlives the FILE: close() runs fclose before the object's
    // storage goes.
    std::setvbuf(fp_, stdioBuffer_, _IOFBF, kStdioBufferSize);
    fileName_ = fileName;
}

void OdBaseFileBuf::close() {
    // After a derived close, this runs again from the base destructor, so fp_ is tested and reset,
    // not assumed open.
    length_ = -1;
    fileName_ = OdString();
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Write stream

OdWrFileBuf::~OdWrFileBuf() { OdWrFileBuf::close(); }

void OdWrFileBuf::open(const OdString& fileName, std::uint32_t, std::uint32_t, std::uint32_t) {
    position_ = 0;
    // length_ starts at 0 because "wb" creates or empties the file.
    length_ = 0;
    OdBaseFileBuf::open(fileName, "wb");
}

void OdWrFileBuf::close() {
    position_ = kNoPosition;
    OdBaseFileBuf::close();
}

bool OdWrFileBuf::isEof() { return position_ >= length(); }

std::uint64_t OdWrFileBuf::seek(std::int64_t offset, OdDb::FilerSeekType whence) {
    std::int64_t target = 0;
    bool overflow = false;
    switch (whence) {
    case OdDb::kSeekFromStart:
        target = offset;
        break;
    case OdDb::kSeekFromCurrent:
        // A position already lost to a failed fseeko cannot be moved from, so it is treated like
        // overflow.
        overflow = position_ == kNoPosition ||
                   __builtin_add_overflow(static_cast<std::int64_t>(position_), offset, &target);
        break;
    case OdDb::kSeekFromEnd:
        overflow = __builtin_sub_overflow(static_cast<std::int64_t>(length()), offset, &target);
        break;
    }
    // Overflow and a negative target throw. A target past the end is accepted, and writing there
    // grows length_.
    if (overflow || target < 0) throw OdError(eEndOfFile);
    position_ = static_cast<std::uint64_t>(target);
    // If the stdio seek fails, the position becomes kNoPosition, so the next putBytes throws
    // instead of writing at an unknown place.
    if (!fp_ || fseeko(fp_, static_cast<off_t>(position_), SEEK_SET) != 0) position_ = kNoPosition;
    return position_;
}

void OdWrFileBuf::putByte(std::uint8_t value) { putBytes(&value, 1); }

void OdWrFileBuf::putBytes(const void* buffer, std::uint32_t numBytes) {
    if (numBytes == 0) return;
    if (!fp_ || position_ == kNoPosition || std::fwrite(buffer, 1, numBytes, fp_) != numBytes) {
        throw OdError_FileWriteError(fileName_);
    }
    position_ += numBytes;
    // length_ follows the furthest byte written: with length 10, a seek to 4 and a write of 3 give
    // position 7 and leave the length at 10.
    if (position_ > length()) length_ = static_cast<std::int64_t>(position_);
}

// ---------------------------------------------------------------------------------------------
// Read stream

OdRdFileBuf::OdRdFileBuf() = default;

OdRdFileBuf::~OdRdFileBuf() { OdRdFileBuf::close(); }

void OdRdFileBuf::init() {
    for (Slot& s : slots_) {
        s.buffer = nullptr;
        s.offset = kFreeSlot;
        s.valid = 0;
        s.stamp = -1;
    }
}

void OdRdFileBuf::open(const OdString& fileName, std::uint32_t, std::uint32_t, std::uint32_t) {
    // Only regular files: a pipe or a device could block the reader for good.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw OdError_CantOpenFile(fileName);
    OdBaseFileBuf::open(fileName, "rb");
    if (fseeko(fp_, 0, SEEK_END) != 0) throw OdError_CantOpenFile(fileName);
    // The length is measured once, by seeking to the end; later growth of the file is not seen.
    length_ = static_cast<std::int64_t>(ftello(fp_));
    if (length_ < 0 || fseeko(fp_, 0, SEEK_SET) != 0) throw OdError_CantOpenFile(fileName);
    blockOffset_ = 0;
    bytesLeft_ = 0;
    blockLength_ = 0;
    readPointer_ = blockStart_ = nullptr;
    currentSlot_ = -1;
    physicalPosition_ = 0;
    for (Slot& s : slots_) {
        s.buffer = static_cast<std::uint8_t*>(odrxAlloc(kBlockSize));
        if (!s.buffer) throw std::bad_alloc();
        s.offset = kFreeSlot;
        s.valid = 0;
        s.stamp = -1;
    }
    // Loads block 0. An empty file yields nothing there, so this seek throws eEndOfFile.
    seek(0, OdDb::kSeekFromStart);
}

void OdRdFileBuf::close() {
    for (Slot& s : slots_) {
        odrxFree(s.buffer);
        s.buffer = nullptr;
        s.offset = kFreeSlot;
        s.valid = 0;
        s.stamp = -1;
    }
    readPointer_ = blockStart_ = nullptr;
    bytesLeft_ = blockLength_ = 0;
    currentSlot_ = -1;
    OdBaseFileBuf::close();
}

bool OdRdFileBuf::filbuf() {
    currentSlot_ = -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots_[i];
        // A block already held is reused with no file access, and its stamp is refreshed.
        if (s.offset == blockOffset_ && s.buffer) {
            readPointer_ = blockStart_ = s.buffer;
            bytesLeft_ = blockLength_ = s.valid;
            s.stamp = useCounter_++;
            currentSlot_ = i;
            return true;
        }
    }
    int chosen = -1;
    for (int i = 0; i < kSlots && chosen < 0; ++i)
        if (slots_[i].offset == kFreeSlot) chosen = i;
    // With no free slot, the lowest stamp marks the least recently used slot; a slot never stamped
    // counts as 0.
    if (chosen < 0) {
        chosen = 0;
        for (int i = 0; i < kSlots; ++i) {
            if (slots_[i].stamp < 0) slots_[i].stamp = 0;
            if (slots_[i].stamp < slots_[chosen].stamp) chosen = i;
        }
    }
    Slot& s = slots_[chosen];
    if (!fp_ || !s.buffer) return false;
    // Sequential refills skip fseeko: after block 0 is read, physicalPosition_ is already 8192.
    if (physicalPosition_ != blockOffset_) {
        if (fseeko(fp_, static_cast<off_t>(blockOffset_), SEEK_SET) != 0) return false;
        physicalPosition_ = blockOffset_;
    }
    const std::size_t count = std::fread(s.buffer, 1, kBlockSize, fp_);
    bytesLeft_ = blockLength_ = static_cast<std::uint32_t>(count);
    physicalPosition_ = blockOffset_ + count;
    // Reading nothing leaves the chosen slot unclaimed and no block current.
    if (count == 0) {
        readPointer_ = blockStart_ = nullptr;
        return false;
    }
    s.offset = blockOffset_;
    s.valid = static_cast<std::uint32_t>(count);
    s.stamp = useCounter_++;
    currentSlot_ = chosen;
    readPointer_ = blockStart_ = s.buffer;
    return true;
}

void OdRdFileBuf::stampCurrent() {
    // useCounter_ advances even without a current slot, so stamps keep rising.
    if (currentSlot_ >= 0) slots_[currentSlot_].stamp = useCounter_;
    ++useCounter_;
}

// With no current block both pointers are null, so the position is blockOffset_.
std::uint64_t OdRdFileBuf::tell() { return blockOffset_ + static_cast<std::uint64_t>(readPointer_ - blockStart_); }

std::uint64_t OdRdFileBuf::seek(std::int64_t offset, OdDb::FilerSeekType whence) {
    std::int64_t target = 0;
    bool overflow = false;
    switch (whence) {
    case OdDb::kSeekFromStart:
        target = offset;
        break;
    case OdDb::kSeekFromCurrent:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(tell()), offset, &target);
        break;
    case OdDb::kSeekFromEnd:
        overflow = __builtin_sub_overflow(static_cast<std::int64_t>(length()), offset, &target);
        break;
    }
    if (overflow || target < 0) throw OdError(eEndOfFile);
    const auto t = static_cast<std::uint64_t>(target);
    // A target inside the current block only moves the pointer. A target at the block's very end
    // goes on to a refill.
    if (blockStart_ && t >= blockOffset_ && t < blockOffset_ + blockLength_) {
        readPointer_ = blockStart_ + (t - blockOffset_);
        bytesLeft_ = blockLength_ - static_cast<std::uint32_t>(t - blockOffset_);
        return t;
    }
    // Rounded down to a block boundary: target 20000 loads the block at 16384 and points 3616
    // bytes into it.
    blockOffset_ = t - t % kBlockSize;
    if (!filbuf()) {
        readPointer_ = blockStart_ = nullptr;
        bytesLeft_ = 0;
        throw OdError(eEndOfFile);
    }
    readPointer_ = blockStart_ + (t - blockOffset_);
    // Equality is allowed, so the exact end of a short last block can be reached: in a 20000-byte
    // file, target 20000 lands at 3616 with bytesLeft_ 0.
    if (t - blockOffset_ > blockLength_) {
        // The target lies past the end of the file's last block.
        readPointer_ = blockStart_ = nullptr;
        bytesLeft_ = 0;
        throw OdError(eEndOfFile);
    }
    bytesLeft_ = blockLength_ - static_cast<std::uint32_t>(t - blockOffset_);
    return t;
}

bool OdRdFileBuf::isEof() {
    // Checking for the end loads the next block once the current one is used up; this is what lets
    // getBytes go on across blocks.
    if (bytesLeft_ > 0) return false;
    if (length_ == 0) return true;
    // After a short last block, the next offset is the file length, where nothing can be read.
    blockOffset_ += blockLength_;
    return !filbuf();
}

std::uint8_t OdRdFileBuf::getByte() {
    stampCurrent();
    // When the current block is used up, the block right after it is loaded before the byte is
    // taken.
    if (bytesLeft_ == 0) {
        blockOffset_ += blockLength_;
        if (!filbuf()) throw OdError(eEndOfFile);
    }
    --bytesLeft_;
    return *readPointer_++;
}

void OdRdFileBuf::getBytes(void* buffer, std::uint32_t numBytes) {
    if (numBytes == 0) return;
    // Recency is stamped once, for the starting block; filbuf stamps the blocks loaded during the
    // copy.
    stampCurrent();
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (numBytes > 0) {
        // When eEndOfFile is thrown, the bytes already copied stay in the caller's buffer.
        if (isEof()) throw OdError(eEndOfFile);
        const std::uint32_t n = std::min(bytesLeft_, numBytes);
        std::memcpy(out, readPointer_, n);
        out += n;
        readPointer_ += n;
        bytesLeft_ -= n;
        numBytes -= n;
    }
}

bool IsCompound(OdStreamBuf* stream) {
    static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // A shorter stream cannot hold eight bytes at offset 128, so it is rejected without a read.
    if (!stream || stream->length() < 136) return false;
    std::uint8_t bytes[8];
    stream->seek(128, OdDb::kSeekFromStart);
    stream->getBytes(bytes, 8);
    stream->seek(0, OdDb::kSeekFromStart);
    return std::memcmp(bytes, kSignature, 8) == 0;
}
