#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ZoCDesc.h"

// What the model-record readers share: the record keys, little-endian reads of record data,
// the check of a stream from outside, and the log of records that are passed over.
//
// Model records are the flat descriptor streams that the drawing conversion writes (every
// number inside a record's data little-endian). They come from files and bundles, so every
// reader checks each record against the bytes it really has before it uses them.

namespace ModelRecordKey {
// 2D records.
inline constexpr std::uint16_t kExtents2D = 1;
inline constexpr std::uint16_t kText = 5;
inline constexpr std::uint16_t kArc = 7;
inline constexpr std::uint16_t kLine = 8;
inline constexpr std::uint16_t kCircle = 9;
inline constexpr std::uint16_t kPolyLine = 11;
// 3D records.
inline constexpr std::uint16_t kCullFace = 10;
inline constexpr std::uint16_t kFrontFace = 11;
inline constexpr std::uint16_t kColour = 13;
inline constexpr std::uint16_t kNormal = 15;
inline constexpr std::uint16_t kVertexArray = 16;
inline constexpr std::uint16_t kDrawArrays = 17;
inline constexpr std::uint16_t kDrawElements = 18;  // one triangle in the conversion's streams
inline constexpr std::uint16_t kSegment = 22;
inline constexpr std::uint16_t kLineWidth = 23;
inline constexpr std::uint16_t kExtents3D = 24;
inline constexpr std::uint16_t kLightModel = 25;
inline constexpr std::uint16_t kEnable = 26;
inline constexpr std::uint16_t kDisable = 27;
inline constexpr std::uint16_t kClipMode = 29;
} // namespace ModelRecordKey

// Lists nest at most this deep in a model stream; deeper levels are passed over.
inline constexpr int kModelRecordMaxDepth = 32;

// Little-endian values at a byte offset of record data (the caller has checked the length).
inline std::uint16_t RecordU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t RecordU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t RecordS32(const std::uint8_t* p) { return static_cast<std::int32_t>(RecordU32(p)); }
inline float RecordF32(const std::uint8_t* p) {
    const std::uint32_t bits = RecordU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Bytes per vertex of an OpenGL interleaved-array format (GL_V2F 0x2A20 to GL_T4F_C4F_N3F_V4F
// 0x2A2D); 0 for any other value.
std::uint32_t InterleavedVertexSize(std::uint32_t format);

// One record of a level: its key, whether it is a list, and its data (null, with length 0,
// when it has none or its data does not lie wholly inside the buffer).
struct ModelRecord {
    std::uint16_t key = 0;
    bool isList = false;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};
// Reads the descriptor's header once; returns the descriptor that follows it.
ZoCDesc ReadModelRecord(const ZoCDesc& d, ModelRecord& record);

class ModelRecordLog;

// Walks the level that starts at `d` in stream order, calling onRecord(descriptor, record) for
// each record; a list's items form a nested level, walked where the list stands. Levels deeper
// than the bound are passed over with a log line.
template <class OnRecord>
void WalkModelLevel(ZoCDesc d, ModelRecordLog& log, OnRecord& onRecord, int depth = 0);

// Logs the records a reader passes over, one line each ("Model record <key> skipped: <why>"),
// up to 16 per stream; then one line with the number of the others when it goes.
class ModelRecordLog {
public:
    ModelRecordLog() = default;
    ~ModelRecordLog();
    ModelRecordLog(const ModelRecordLog&) = delete;
    ModelRecordLog& operator=(const ModelRecordLog&) = delete;

    void Skip(std::uint16_t key, const char* why);
    std::uint32_t Skipped() const { return skipped_; }

private:
    std::uint32_t skipped_ = 0;
};

// The descriptor sanity check of a whole model stream from outside; false, with a log line
// naming the reader, when the stream has errors (the check's own messages are not printed).
bool CheckModelStream(const void* data, std::size_t length, const char* reader);

template <class OnRecord>
void WalkModelLevel(ZoCDesc d, ModelRecordLog& log, OnRecord& onRecord, int depth) {
    while (!d.IsTerminator()) {
        ModelRecord r;
        const ZoCDesc next = ReadModelRecord(d, r);
        if (!r.isList) {
            onRecord(d, r);
        } else if (depth + 1 >= kModelRecordMaxDepth) {
            log.Skip(r.key, "lists nested too deep");
        } else {
            WalkModelLevel(d.NthItem(1), log, onRecord, depth + 1);
        }
        d = next;
    }
}
