#pragma once

#include "dwg/DD2BlobDevice.h"

class ZoOBufferStream;

// The 2D device: the drawing flattened onto its x-y plane. Records (Data):
//   11 polyline  bounds (Float32 left, top, right, bottom), UInt16 r, g, b, UInt16 filled,
//                Int32 n, then n times Float32 x, y                                 28 + 8n
//    9 circle    bounds, UInt16 r, g, b, 2 zero bytes, Float32 centre x, y, UInt16 filled,
//                2 zero bytes, Float32 radius                                       40
// Shells and meshes leave no record.
class DD2Blob2DDevice : public DD2BlobDevice {
public:
    static OdGsDevicePtr createObject(ZoCDescStream* stream);
    // A 24-byte blob header of class 127, version 1, index 4 (nothing in the conversion uses it).
    static int createStreamHeader(ZoOBufferStream* stream);

    ~DD2Blob2DDevice() override = default;

    void polylineOut(std::int32_t numPoints, const OdGePoint3d* vertexList) override;
    // A circle in the x-y plane becomes a circle record; one in any other plane is tessellated
    // into a polyline, since the record cannot hold its tilt.
    void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
    void shellProc(std::int32_t, const OdGePoint3d*, std::int32_t, const std::int32_t*, const OdGiEdgeData* = nullptr,
                   const OdGiFaceData* = nullptr, const OdGiVertexData* = nullptr) override {}
    void meshProc(std::int32_t, std::int32_t, const OdGePoint3d*, const OdGiEdgeData* = nullptr,
                  const OdGiFaceData* = nullptr, const OdGiVertexData* = nullptr) override {}

protected:
    DD2Blob2DDevice() = default;
};
