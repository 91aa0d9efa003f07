#pragma once

#include <cstdint>
#include <cstdio>

#include "dwg/kit/OdStreamBuf.h"

// The file streams the system services open for the kit, over stdio. Positions and lengths are
// 64-bit; a seek to a position before the start throws eEndOfFile.
class OdBaseFileBuf : public OdStreamBuf {
public:
    static constexpr std::uint32_t kStdioBufferSize = 8192;

    ~OdBaseFileBuf() override;
    OdString fileName() override { return fileName_; }
    // Length -1, no name, the file closed.
    void close() override;

protected:
    OdBaseFileBuf() = default;
    // Opens the file with the stdio mode and gives it a fully buffered 8192-byte buffer; throws
    // OdError_CantOpenFile when it cannot be opened.
    void open(const OdString& fileName, const char* mode);

    std::FILE* fp_ = nullptr;
    OdString fileName_;
    std::int64_t length_ = -1;
    std::uint32_t shareMode_ = Oda::kShareDenyNo;

private:
    char stdioBuffer_[kStdioBufferSize];
};

// A write stream: "wb" (created or emptied), written through stdio.
class OdWrFileBuf : public OdBaseFileBuf {
public:
    static constexpr std::uint64_t kNoPosition = UINT64_MAX;

    OdWrFileBuf() = default;
    ~OdWrFileBuf() override;

    bool isEof() override;
    std::uint64_t tell() override { return position_; }
    std::uint64_t length() override { return static_cast<std::uint64_t>(length_ < 0 ? 0 : length_); }
    // From the start, from the current position, or back from the end (length - offset).
    // Returns the new position, or kNoPosition when the file cannot be moved there.
    std::uint64_t seek(std::int64_t offset, OdDb::FilerSeekType whence) override;
    void putByte(std::uint8_t value) override;
    // Throws OdError_FileWriteError when fewer bytes were written than asked.
    void putBytes(const void* buffer, std::uint32_t numBytes) override;
    std::uint32_t getShareMode() override { return Oda::kShareDenyNo; }
    void open(const OdString& fileName, std::uint32_t shareMode, std::uint32_t accessMode,
              std::uint32_t creationDisposition);
    void close() override;

private:
    std::uint64_t position_ = kNoPosition;
};

// A read stream ("rb", regular files only) with a cache of eight 8192-byte blocks taken at
// multiples of 8192: going back to a block still held costs no file access; a ninth block
// replaces the least recently used one.
class OdRdFileBuf : public OdBaseFileBuf {
public:
    static constexpr std::uint32_t kBlockSize = 8192;
    static constexpr int kSlots = 8;
    static constexpr std::uint64_t kFreeSlot = UINT64_MAX;

    OdRdFileBuf();
    ~OdRdFileBuf() override;

    bool isEof() override;
    std::uint64_t tell() override;
    std::uint64_t length() override { return static_cast<std::uint64_t>(length_ < 0 ? 0 : length_); }
    // From the start, from the current position, or back from the end (length - offset).
    // Throws eEndOfFile for a target before the start or one whose block cannot be read.
    std::uint64_t seek(std::int64_t offset, OdDb::FilerSeekType whence) override;
    // Throws eEndOfFile past the last byte.
    std::uint8_t getByte() override;
    void getBytes(void* buffer, std::uint32_t numBytes) override;
    std::uint32_t getShareMode() override { return Oda::kShareDenyNo; }
    // Opens read-only whatever the modes say, loads the first block (an empty file throws
    // eEndOfFile).
    void open(const OdString& fileName, std::uint32_t shareMode, std::uint32_t accessMode,
              std::uint32_t creationDisposition);
    void close() override;
    // Marks every slot free and unbuffered.
    void init();

private:
    struct Slot {
        std::uint8_t* buffer = nullptr;
        std::uint64_t offset = kFreeSlot;
        std::uint32_t valid = 0;
        std::int64_t stamp = -1;
    };
    // Makes the block at blockOffset_ current, from a slot or from the file; false when
    // nothing could be read there.
    bool filbuf();
    void stampCurrent();

    std::uint64_t physicalPosition_ = 0;
    std::uint64_t blockOffset_ = 0;
    std::uint32_t bytesLeft_ = 0;
    std::uint32_t blockLength_ = 0;
    const std::uint8_t* readPointer_ = nullptr;
    const std::uint8_t* blockStart_ = nullptr;
    int currentSlot_ = -1;
    Slot slots_[kSlots];
    std::int64_t useCounter_ = 0;
};

// True when the stream holds an OLE2 compound file: the 8 bytes at offset 128 are its
// signature. The stream is left at its start.
bool IsCompound(OdStreamBuf* stream);
