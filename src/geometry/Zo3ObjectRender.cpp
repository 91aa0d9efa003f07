// The OpenGL side of the 3D model records, in a file of its own: programs that use only the
// geometry types or the extents never pull in the OpenGL entry points.
#include <GL/gl.h>

#include <cstdint>
#include <limits>

#include "geometry/ModelRecords.h"
#include "geometry/Zo3Object.h"

namespace {

// Bytes per index for the three OpenGL index types; 0 marks any other type, which the
// draw-elements case rejects.
std::uint32_t IndexSize(std::uint32_t type) {
    switch (type) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_UNSIGNED_SHORT: return 2;
    case GL_UNSIGNED_INT: return 4;
    default: return 0;
    }
}

std::uint32_t IndexAt(const std::uint8_t* p, std::uint32_t size) {
    return size == 1 ? p[0] : (size == 2 ? RecordU16(p) : RecordU32(p));
}

// GL_POINTS through GL_POLYGON are the values 0 to 9, so an unsigned mode is a primitive exactly
// when it is at most GL_POLYGON.
bool PrimitiveMode(std::uint32_t mode) { return mode <= GL_POLYGON; }

// Largest GLsizei; counts and strides above it are rejected so the casts to GLsizei keep their
// value.
constexpr std::uint32_t kMaxCount = static_cast<std::uint32_t>(std::numeric_limits<GLsizei>::max());

// What one walk over a stream knows: the vertex array that its draws may use.
struct RenderWalk {
    // Stays false until a valid vertex-array record, so a draw before one is skipped.
    bool haveArray = false;
    std::uint64_t vertices = 0;  // whole vertices the array holds
    ModelRecordLog log;
};

void RenderRecord(const ZoCDesc& d, const ModelRecord& r, RenderWalk& walk) {
    switch (r.key) {
    case ModelRecordKey::kCullFace:
        // The cull, front-face, enable and disable values come from the descriptor through
        // ToUInt32, not from the record's bytes.
        glCullFace(d.ToUInt32());
        break;
    case ModelRecordKey::kFrontFace:
        glFrontFace(d.ToUInt32());
        break;
    case ModelRecordKey::kColour: {
        // An empty colour record is passed over without a log line; only a short non-empty one is
        // logged.
        if (r.length == 0) break;
        if (r.length < 16) {
            walk.log.Skip(r.key, "a colour needs four Float32");
            break;
        }
        const GLfloat colour[4] = {RecordF32(r.data), RecordF32(r.data + 4), RecordF32(r.data + 8),
                                   RecordF32(r.data + 12)};
        glColor4fv(colour);
        break;
    }
    case ModelRecordKey::kNormal: {
        if (r.length < 12) {
            walk.log.Skip(r.key, "a normal needs three Float32");
            break;
        }
        const GLfloat normal[3] = {RecordF32(r.data), RecordF32(r.data + 4), RecordF32(r.data + 8)};
        glNormal3fv(normal);
        break;
    }
    case ModelRecordKey::kVertexArray: {
        if (r.length < 8) {
            walk.log.Skip(r.key, "a vertex array needs its format and stride");
            break;
        }
        const std::uint32_t format = RecordU32(r.data);
        const std::uint32_t stride = RecordU32(r.data + 4);
        const std::uint32_t size = InterleavedVertexSize(format);
        if (size == 0 || stride > kMaxCount) {
            walk.log.Skip(r.key, "unknown vertex format or stride");
            break;
        }
        // Vertex count from the bytes after format and stride: the last vertex needs only size
        // bytes, each earlier one a full step, and stride 0 means packed (step = size). Example:
        // size 24, stride 32 and 88 bytes give (88 - 24) / 32 + 1 = 3.
        const std::uint64_t bytes = r.length - 8u;
        const std::uint64_t step = stride ? stride : size;
        walk.haveArray = true;
        walk.vertices = bytes < size ? 0 : (bytes - size) / step + 1;
        glInterleavedArrays(format, static_cast<GLsizei>(stride), r.data + 8);
        break;
    }
    case ModelRecordKey::kDrawArrays: {
        if (r.length < 12) {
            walk.log.Skip(r.key, "a draw needs mode, first and count");
            break;
        }
        const std::uint32_t mode = RecordU32(r.data);
        const std::int32_t first = RecordS32(r.data + 4);
        const std::uint32_t count = RecordU32(r.data + 8);
        // first + count is summed in 64 bits so it cannot wrap; with 3 vertices, first 2 and count
        // 2 reach 4 and are skipped.
        if (!walk.haveArray || !PrimitiveMode(mode) || first < 0 || count > kMaxCount ||
            static_cast<std::uint64_t>(first) + count > walk.vertices) {
            walk.log.Skip(r.key, "draw outside the vertex array");
            break;
        }
        glDrawArrays(mode, first, static_cast<GLsizei>(count));
        break;
    }
    case ModelRecordKey::kDrawElements: {
        if (r.length < 12) {
            walk.log.Skip(r.key, "a draw needs mode, count and index type");
            break;
        }
        const std::uint32_t mode = RecordU32(r.data);
        const std::uint32_t count = RecordU32(r.data + 4);
        const std::uint32_t type = RecordU32(r.data + 8);
        const std::uint32_t size = IndexSize(type);
        // The indices must fit in the bytes after the 12-byte header, with the product taken in 64
        // bits: 5 unsigned-short indices need 10 bytes.
        if (!walk.haveArray || !PrimitiveMode(mode) || size == 0 || count > kMaxCount ||
            static_cast<std::uint64_t>(count) * size > r.length - 12u) {
            walk.log.Skip(r.key, "indices missing or of an unknown type");
            break;
        }
        const std::uint8_t* indices = r.data + 12;
        bool inside = true;
        // Stops at the first index at or past the vertex count; nothing is drawn unless every
        // index is inside.
        for (std::uint32_t i = 0; i < count && inside; ++i) inside = IndexAt(indices + i * size, size) < walk.vertices;
        if (!inside) {
            walk.log.Skip(r.key, "index outside the vertex array");
            break;
        }
        glDrawElements(mode, static_cast<GLsizei>(count), type, indices);
        break;
    }
    case ModelRecordKey::kSegment: {
        if (r.length < 8) {
            walk.log.Skip(r.key, "vertices need mode and count");
            break;
        }
        const std::uint32_t mode = RecordU32(r.data);
        const std::uint32_t count = RecordU32(r.data + 4);
        // Each vertex takes 12 bytes after the 8-byte header, so a 44-byte record holds at most 3.
        if (!PrimitiveMode(mode) || count > (r.length - 8u) / 12u) {
            walk.log.Skip(r.key, "vertices missing");
            break;
        }
        glBegin(mode);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* v = r.data + 8 + 12 * i;
            const GLfloat vertex[3] = {RecordF32(v), RecordF32(v + 4), RecordF32(v + 8)};
            glVertex3fv(vertex);
        }
        glEnd();
        break;
    }
    case ModelRecordKey::kLineWidth:
        glLineWidth(d.ToFloat());
        break;
    case ModelRecordKey::kLightModel:
        if (r.length < 8) {
            walk.log.Skip(r.key, "a light model needs name and value");
            break;
        }
        glLightModeli(RecordU32(r.data), RecordS32(r.data + 4));
        break;
    case ModelRecordKey::kEnable:
        glEnable(d.ToUInt32());
        break;
    case ModelRecordKey::kDisable:
        glDisable(d.ToUInt32());
        break;
    default:
        break;  // extents, clip mode and every other key draw nothing
    }
}

} // namespace

void RenderDescs(ZoCDesc desc) {
    // One RenderWalk serves the whole call, nested levels included, so every draw is checked
    // against the latest vertex array set in this call; a new call starts with none, though the
    // OpenGL array pointer stays set.
    RenderWalk walk;
    auto render = [&walk](const ZoCDesc& d, const ModelRecord& r) { RenderRecord(d, r, walk); };
    WalkModelLevel(desc, walk.log, render);
}

bool RenderDescs(const void* data, std::size_t length) {
    if (!CheckModelStream(data, length, "RenderDescs")) return false;
    // True once the stream passes the check, whether or not single records were skipped.
    RenderDescs(ZoCDesc::CreateZoCDesc(data, length));
    return true;
}
