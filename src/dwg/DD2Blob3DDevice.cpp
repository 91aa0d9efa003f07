/*
 * Writes the 3D device's records. A polyline goes straight out as one colour record and one
 * segment record for each pair of neighbouring points. Shells and meshes first write all their
 * vertices as one vertex array and then pass to the kit's simplifier. The simplifier calls back
 * shellFaceOut or meshFaceOut for each face and triangleOut for each triangle; these pick a normal
 * and write colour, normal and triangle records whose indices point into that array. Every record
 * goes through writeRecord, so the stream limit applies to each.
 */
#include "dwg/DD2Blob3DDevice.h"

#include <cstdint>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"

namespace {
constexpr std::uint16_t kColorKey = 13;
constexpr std::uint16_t kNormalKey = 15;
constexpr std::uint16_t kVertexArrayKey = 16;
constexpr std::uint16_t kTriangleKey = 18;
constexpr std::uint16_t kSegmentKey = 22;
constexpr std::uint16_t kClipModeKey = 29;
constexpr std::uint32_t kGL_V3F = 0x2A21;
constexpr std::uint32_t kGL_TRIANGLES = 4;
constexpr std::uint32_t kGL_LINES = 1;
constexpr std::uint32_t kGL_UNSIGNED_INT = 0x1405;

void putPoint(std::vector<std::uint8_t>& out, const OdGePoint3d& p) {
    PutFloat(out, p.x);
    PutFloat(out, p.y);
    PutFloat(out, p.z);
}
} // namespace

OdGsDevicePtr DD2Blob3DDevice::createObject(ZoCDescStream* stream) {
    OdSmartPtr<DD2Blob3DDevice> device = odrxCreate<DD2Blob3DDevice>();
    device->setStream(stream);
    return device;
}

int DD2Blob3DDevice::createStreamHeader(ZoOBufferStream* stream) {
    stream->WriteBlobHeader(195, 0, 1, 10);
    return 0;
}

void DD2Blob3DDevice::setStoreAsClipTriangles(bool store) {
    // Writes only on a change, so a run of geometry on layers of the same mode costs a single
    // record.
    if (store == clipTriangles_) return;
    clipTriangles_ = store;
    writeUInt16Record(kClipModeKey, store ? 1 : 0);
}

void DD2Blob3DDevice::writeColor() {
    scratch_.clear();
    // Components scaled to the range 0-1: 65535 writes 1.0 and 0 writes 0.0; alpha is always 1.
    PutFloat(scratch_, red_ / 65535.0);
    PutFloat(scratch_, green_ / 65535.0);
    PutFloat(scratch_, blue_ / 65535.0);
    PutFloat(scratch_, 1.0);
    writeRecord(kColorKey, DescType::kFloat32Vector, scratch_.data(), 16);
}

void DD2Blob3DDevice::polylineOut(std::int32_t numPoints, const OdGePoint3d* vertexList) {
    // n points give n - 1 segments, each preceded by its own colour record; 0 or 1 point writes
    // nothing.
    for (std::int32_t i = 1; i < numPoints; ++i) {
        writeColor();
        scratch_.clear();
        PutLE32(scratch_, kGL_LINES);
        PutLE32(scratch_, 2);
        putPoint(scratch_, vertexList[i - 1]);
        putPoint(scratch_, vertexList[i]);
        writeRecord(kSegmentKey, DescType::kData, scratch_.data(), 32);
    }
}

void DD2Blob3DDevice::writeVertexArray(std::int64_t count, const OdGePoint3d* points) {
    // A vertex array beyond 32-bit lengths cannot be stored: the stream's growth failure.
    if (count < 0 || count > (INT64_C(0xFFFFFFFF) - 8) / 12) throw kBufferStreamGrowFailure;
    scratch_.clear();
    // After the check above, 8 + 12 * count fits in 32 bits (count is at most 357913940), so the
    // length cast below keeps its value.
    scratch_.reserve(static_cast<std::size_t>(8 + 12 * count));
    PutLE32(scratch_, kGL_V3F);
    PutLE32(scratch_, 0);
    for (std::int64_t i = 0; i < count; ++i) putPoint(scratch_, points[i]);
    writeRecord(kVertexArrayKey, DescType::kData, scratch_.data(), static_cast<std::uint32_t>(scratch_.size()));
}

void DD2Blob3DDevice::shellProc(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                                const std::int32_t* faceList, const OdGiEdgeData* edgeData,
                                const OdGiFaceData* faceData, const OdGiVertexData* vertexData) {
    // The array is written first so that the triangle records the simplifier then produces can
    // index into it by vertex number.
    writeVertexArray(numVertices, vertexList);
    OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData, vertexData);
}

namespace {
// The normal to write: the given one turned to agree with m (the negated loop normal), or m.
OdGeVector3d chooseNormal(const OdGeVector3d& m, const OdGeVector3d* given) {
    if (!given) return m;
    // A given normal on the other side of m is negated: given (0, 0, 1) and m (0, 0, -1) have a
    // dot product of -1, so (0, 0, -1) is written.
    return given->dotProduct(m) < 0 ? -*given : *given;
}
} // namespace

void DD2Blob3DDevice::shellFaceOut(std::int32_t faceListSize, const std::int32_t* face, const OdGeVector3d* normal) {
    // face[0] holds the loop's vertex count, and the indices follow it.
    const OdGeVector3d m = -odgiFaceNormal(face[0], face + 1, vertexDataList());
    const OdGeVector3d chosen = chooseNormal(m, normal);
    OdGiGeometrySimplifier::shellFaceOut(faceListSize, face, &chosen);
}

void DD2Blob3DDevice::meshProc(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                               const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                               const OdGiVertexData* vertexData) {
    // rows * columns is computed in 64 bits so the product of two 32-bit counts cannot wrap before
    // writeVertexArray checks it.
    writeVertexArray(static_cast<std::int64_t>(numRows) * numColumns, vertexList);
    OdGiGeometrySimplifier::meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
}

void DD2Blob3DDevice::meshFaceOut(const std::int32_t* f, const OdGeVector3d* normal) {
    // The cell's four corners are reordered into a loop around the quad to find its normal; the
    // cell is then split into the triangles (f0, f1, f2) and (f3, f2, f1).
    const std::int32_t loop[4] = {f[0], f[1], f[3], f[2]};
    const OdGeVector3d m = -odgiFaceNormal(4, loop, vertexDataList());
    const OdGeVector3d chosen = chooseNormal(m, normal);
    const std::int32_t first[3] = {f[0], f[1], f[2]};
    const std::int32_t second[3] = {f[3], f[2], f[1]};
    triangleOut(first, &chosen);
    triangleOut(second, &chosen);
}

void DD2Blob3DDevice::triangleOut(const std::int32_t* v, const OdGeVector3d* normal) {
    writeColor();
    scratch_.clear();
    // Without a given normal, the record holds a zero vector.
    const OdGeVector3d n = normal ? *normal : OdGeVector3d();
    PutFloat(scratch_, n.x);
    PutFloat(scratch_, n.y);
    PutFloat(scratch_, n.z);
    writeRecord(kNormalKey, DescType::kFloat32Vector, scratch_.data(), 12);
    scratch_.clear();
    PutLE32(scratch_, kGL_TRIANGLES);
    PutLE32(scratch_, 3);
    PutLE32(scratch_, kGL_UNSIGNED_INT);
    // Reversed: with the negated face normal this turns the kit's winding around.
    PutLE32(scratch_, static_cast<std::uint32_t>(v[2]));
    PutLE32(scratch_, static_cast<std::uint32_t>(v[1]));
    PutLE32(scratch_, static_cast<std::uint32_t>(v[0]));
    writeRecord(kTriangleKey, DescType::kData, scratch_.data(), 24);
}
