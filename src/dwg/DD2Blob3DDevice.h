#pragma once

#include "dwg/DD2BlobDevice.h"

class ZoOBufferStream;

// The 3D device: polylines become colour and segment records, shells and meshes a vertex
// array and per triangle a colour, a normal and a triangle record; a layer change of the
// clip-triangle mode writes a mode record. Record layouts (key, type, data bytes):
//   13 colour         Float32 vector  r, g, b (16-bit / 65535), alpha 1               16
//   15 normal         Float32 vector  x, y, z                                         12
//   16 vertex array   Data  UInt32 0x2A21, UInt32 0, then n times x, y, z Float32     8 + 12n
//   18 triangle       Data  UInt32 4, 3, 0x1405, then three UInt32 indices            24
//   22 segment        Data  UInt32 1, 2, then start and end x, y, z Float32           32
//   29 clip mode      UInt16 1 (stored as clip triangles) or 0                        2
class DD2Blob3DDevice : public DD2BlobDevice {
public:
    static OdGsDevicePtr createObject(ZoCDescStream* stream);
    // A 24-byte blob header of class 195, version 1, index 10 (nothing in the conversion uses it).
    static int createStreamHeader(ZoOBufferStream* stream);

    ~DD2Blob3DDevice() override = default;

    // Writes a mode record when the mode changes. The mode starts as "not clipping", so the
    // first geometry stored as clip triangles is always preceded by a record.
    void setStoreAsClipTriangles(bool store);
    bool storesAsClipTriangles() const { return clipTriangles_; }

    void polylineOut(std::int32_t numPoints, const OdGePoint3d* vertexList) override;
    void shellProc(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                   const std::int32_t* faceList, const OdGiEdgeData* edgeData = nullptr,
                   const OdGiFaceData* faceData = nullptr, const OdGiVertexData* vertexData = nullptr) override;
    void shellFaceOut(std::int32_t faceListSize, const std::int32_t* face, const OdGeVector3d* normal) override;
    void meshProc(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                  const OdGiEdgeData* edgeData = nullptr, const OdGiFaceData* faceData = nullptr,
                  const OdGiVertexData* vertexData = nullptr) override;
    void meshFaceOut(const std::int32_t* faceList, const OdGeVector3d* normal) override;
    void triangleOut(const std::int32_t* vertices, const OdGeVector3d* normal) override;

protected:
    DD2Blob3DDevice() = default;

private:
    void writeColor();
    void writeVertexArray(std::int64_t count, const OdGePoint3d* points);
    bool clipTriangles_ = false;
};
