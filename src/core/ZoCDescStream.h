#pragma once

#include <cstdint>
#include <span>

#include "core/UTCDateTime.h"
#include "core/ZoCDesc.h"
#include "core/ZoFuncFilter.h"

class ZoOBufferStream;
class ZoChannelBits;
class ZoDMXBits;
namespace platform {
class Text;
}

// Writes descriptor streams (layout in ZoCDesc.h) into a ZoOBufferStream: single values of
// every type, texts, raw and compressed data, lists whose lengths are patched when they are
// closed, counted lists, and range lists of numbers. Always little-endian (flags bit 4 set);
// never writes the "ZLDS" magic.
//
// Normal mode writes the shortest form: short keys (1 to 15) in the flags byte, a one-byte
// value in the short form, 16-bit length fields where the length allows. Long mode gives
// every keyed descriptor a 16-bit key and a 32-bit length field, writes bytes as UInt16
// descriptors, and makes every list a counted list (type 9) whose count is patched on close.
//
// Lists and descriptors nest at most 32 deep. Open and close them in properly nested order
// and end the top level with Terminate() before the bytes are used.
//
// Writing a blob of a descriptor stream:
//     ZoOBufferStream stream(1024);
//     stream.WriteBlobHeader(189, 0, 1, 0);
//     ZoCDescStream writer(&stream, false);
//     writer.OpenList(1); writer.WriteCString(27, "Acme"); writer.CloseList(false);
//     writer.WriteUInt32(2, seconds);
//     if (!writer.Terminate()) -> the bytes are incomplete
//     then patch the total length at offset 20, DetachBuffer, wrap it in a ZoBlob, SetTimeStamp.
//
// Lost bytes are never silent: when the stream refuses a write (it cannot grow, or it does
// not own its buffer) the writer stays failed for good. Failed() reports it, Terminate()
// returns false, and GetDesc() gives the null descriptor. A stream built to throw when it
// cannot grow still throws (the integer 1001).
class ZoCDescStream {
public:
    static constexpr std::uint32_t kMaxDepth = 32;

    // Writes into a stream of its own, with that initial capacity and growth step (it does
    // not throw when it cannot grow).
    ZoCDescStream(std::uint32_t size, bool longMode);
    // Writes into the caller's stream, which it does not own.
    ZoCDescStream(ZoOBufferStream* stream, bool longMode);
    virtual ~ZoCDescStream();

    ZoCDescStream(const ZoCDescStream&) = delete;
    ZoCDescStream& operator=(const ZoCDescStream&) = delete;

    ZoOBufferStream* GetStream() const { return stream; }
    bool IsLongMode() const { return longMode; }
    std::uint32_t GetDepth() const { return depth; }
    // True once a write was refused or dropped by the stream.
    bool Failed() const { return failed; }

    // Structure.
    // Writes a descriptor header and counts one item at the current depth. Returns the
    // header word: the flags byte in the low 8 bits, the type byte in the high 8 bits.
    std::uint16_t WriteTypeHeader(std::uint16_t key, std::uint8_t type, std::uint32_t length);
    // Opens a container descriptor with a 32-bit length placeholder. False (and nothing
    // written) when 32 descriptors are open already; do not close it then.
    bool OpenDesc(std::uint16_t key, std::uint8_t type);
    // Closes the innermost descriptor and patches its length, shrinking the field to 16 bits
    // when it allows (normal mode). A fixed-size (or keyword) descriptor, or with dropEmpty
    // one that received nothing, is taken back out of the stream.
    void CloseDesc(bool dropEmpty);
    // A list: type 1; in long mode type 9 followed by a count placeholder.
    bool OpenList(std::uint16_t key);
    // Ends the innermost list with its terminator (and in long mode its count). With
    // dropEmpty a normal-mode list that received nothing leaves no trace. With no list
    // open, appends only a terminator.
    void CloseList(bool dropEmpty);
    // Ends the top level (two zero bytes). False when any bytes were lost on the way.
    bool Terminate();
    // A view of the written bytes when they pass the stream sanity check and nothing was
    // lost; otherwise the null descriptor.
    ZoCDesc GetDesc() const;

    // Single values, little-endian.
    void WriteByte(std::uint16_t key, std::uint8_t value);  // short form; long mode: UInt16
    void WriteUInt16(std::uint16_t key, std::uint16_t value);
    void WriteUInt32(std::uint16_t key, std::uint32_t value);
    void WriteUInt64(std::uint16_t key, std::uint64_t value);
    void WriteSInt16(std::uint16_t key, std::int16_t value);
    void WriteSInt32(std::uint16_t key, std::int32_t value);
    void WriteSInt64(std::uint16_t key, std::int64_t value);
    void WriteFloat32(std::uint16_t key, float value, bool skipZero = false);
    void WriteFloat64(std::uint16_t key, double value, bool skipZero = false);
    void Write2DecFixed(std::uint16_t key, std::uint32_t value);
    void Write3DecFixed(std::uint16_t key, std::uint32_t value);
    void WriteConstant(std::uint16_t key, std::uint16_t value);
    void WritePackedTime(std::uint16_t key, std::uint16_t value);
    void WriteUTCDateTime(std::uint16_t key, const UTCDateTime& value);
    void WriteFuncFilter(std::uint16_t key, const ZoFuncFilter& value);
    // Type 28; type 10 for key 149.
    void WriteCueSpec(std::uint16_t key, std::uint32_t value);
    // Type 28: (list << 20) | whole part of (cue * 100 + 0.1), in single precision.
    void WriteCueNumber(std::uint16_t key, std::uint16_t list, float cue);
    // WriteCueSpec of the whole part of (cue * 100 + 0.1), in single precision.
    void WriteCueNumber(std::uint16_t key, float cue);
    // Type 0, key only; key 0 writes nothing.
    void WriteKeyword(std::uint16_t key);
    void WriteBoolean(std::uint16_t key, bool value, bool skipFalse = false);

    // The smallest unsigned form: Byte, UInt16, UInt32 or UInt64.
    void WriteUInt(std::uint16_t key, std::uint64_t value, bool skipZero = false);
    // 0..127 as a Byte, else the smallest of SInt16, SInt32, SInt64.
    void WriteSInt(std::uint16_t key, std::int64_t value, bool skipZero = false);
    // A whole number within 32 bits through WriteSInt; else Float32 when single precision
    // holds the value exactly; else Float64.
    void WriteFloat(std::uint16_t key, double value, bool skipZero = false);

    // Data and texts.
    // Header for `length`, the bytes, and a zero pad byte when `length` is odd. Missing
    // bytes for a non-zero length write nothing and fail the writer.
    void WriteDesc(std::uint16_t key, std::uint8_t type, const void* data, std::uint32_t length);
    // Copies a whole descriptor unchanged (not counted as an item); a terminator copies
    // nothing. A descriptor that does not lie wholly inside its buffer is not copied and
    // fails the writer.
    void WriteDesc(const ZoCDesc& desc);
    // Type 25 (32-bit LE uncompressed length + zlib stream) when zlib's output fits within
    // `length` bytes; plain data (type 12) otherwise. Nothing for length 0.
    void WriteCompressedData(std::uint16_t key, const void* data, std::uint32_t length);
    void WriteCFData(std::uint16_t key, std::span<const std::uint8_t> data);
    // A non-empty text as type 4 without terminator. A missing or empty text: nothing with
    // skipEmpty; else a keyword for a non-zero key; else an empty type-4 descriptor.
    void WriteCString(std::uint16_t key, const char* text, bool skipEmpty = false);
    // The same for a length-byte string.
    void WritePString(std::uint16_t key, const std::uint8_t* text, bool skipEmpty = false);
    // An absent text: nothing with skipEmpty, else as a missing C text. A text with
    // characters outside ASCII writes nothing. Otherwise WriteCString of the text (up to a
    // NUL it may hold).
    void WriteCFString(std::uint16_t key, const platform::Text& text, bool skipEmpty = false);

    // Range lists: items with key 1 (first number) and, for runs of more than one number,
    // key 2 (count). A run that was extended downwards is written from its lowest number.
    bool OpenRangeList(std::uint16_t key);
    void AddRangeValue(std::int32_t value);
    void CloseRangeList(bool dropEmpty);
    // A range list of the set's 1-based numbers; false (nothing written) at the depth limit.
    bool WriteChannelBits(std::uint16_t key, const ZoChannelBits& bits, bool dropEmpty);
    bool WriteDMXBits(std::uint16_t key, const ZoDMXBits& bits, bool dropEmpty);

    // Checks data in the older descriptor form (ZoCDesc::Zo6SanityCheck) item by item and
    // returns the error bits; nothing is written into the stream. A stream may start with
    // "ZLDS"; each descriptor may use the bytes before the 2-byte terminator; 0x1 is added
    // for a stream without descriptors, 0x4 for more than 4 bytes after the terminator, and
    // null data gives 0x10000000. Error messages are always written to `out`.
    std::uint32_t ConvertZo6DescStream(const void* data, std::uint64_t length, std::ostream& out = std::cout);
    // Checks one descriptor in the older form like Zo6SanityCheck without the key check, a
    // list's data being checked as a stream by ConvertZo6DescStream.
    std::uint32_t ConvertZo6Desc(const ZoCDesc& desc, std::int64_t bytesLeft, std::uint32_t depth,
                                 std::ostream& out = std::cout);

protected:
    // Called after each complete item with the current depth; does nothing here.
    virtual void DescDone(std::uint32_t depth);

private:
    void Put(const void* bytes, std::uint32_t length);
    void PutByte(std::uint8_t value) { Put(&value, 1); }
    void Put16(std::uint16_t value);
    void Put32(std::uint32_t value);
    void WriteFixed(std::uint16_t key, std::uint8_t type, const std::uint8_t* littleEndian, std::uint32_t size);
    void WriteRun(bool last);
    template <typename Bits>
    bool WriteBits(std::uint16_t key, const Bits& bits, bool dropEmpty);

    ZoOBufferStream* stream = nullptr;
    bool longMode = false;
    std::uint32_t depth = 0;
    std::uint16_t openHeader[kMaxDepth + 1] = {};
    std::uint32_t openStart[kMaxDepth + 1] = {};
    std::uint32_t itemCount[kMaxDepth + 1] = {};
    std::uint32_t dataStart = 0;
    bool rangePending = false;
    bool ownsStream = false;
    bool failed = false;
    std::int64_t rangeStart = 0;
    std::int64_t rangeEnd = 0;
};
