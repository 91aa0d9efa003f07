/*
 * Writes the 2D device's records. Each polyline becomes one record of its bounds, colour, fill
 * flag and x, y points. Each circle lying flat in the x-y plane becomes one fixed 40-byte record;
 * any other circle goes back to the simplifier, which tessellates it and so comes back through
 * polylineOut. Both methods build their data in the shared scratch_ buffer and pass it to
 * writeRecord, so the stream limit applies to every record.
 */
#include "dwg/DD2Blob2DDevice.h"

#include <cmath>
#include <cstdint>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"
#include "geometry/DrawingGeometry.h"

namespace {
constexpr std::uint16_t kCircleKey = 9;
constexpr std::uint16_t kPolylineKey = 11;

// Bounds in the order every 2D record starts with, each value narrowed to Float32.
void putRect(std::vector<std::uint8_t>& out, const SDrawingRect& r) {
    PutFloat(out, r.left);
    PutFloat(out, r.top);
    PutFloat(out, r.right);
    PutFloat(out, r.bottom);
}
} // namespace

OdGsDevicePtr DD2Blob2DDevice::createObject(ZoCDescStream* stream) {
    OdSmartPtr<DD2Blob2DDevice> device = odrxCreate<DD2Blob2DDevice>();
    device->setStream(stream);
    return device;
}

int DD2Blob2DDevice::createStreamHeader(ZoOBufferStream* stream) {
    stream->WriteBlobHeader(127, 0, 1, 4);
    return 0;
}

void DD2Blob2DDevice::polylineOut(std::int32_t numPoints, const OdGePoint3d* vertexList) {
    if (numPoints < 0) return;
    // Keeps 28 + 8n within 32 bits: n can be at most 536870908, which gives a record of 4294967292
    // bytes.
    if (static_cast<std::int64_t>(numPoints) > (INT64_C(0xFFFFFFFF) - 28) / 8) throw kBufferStreamGrowFailure;
    SDrawingRect bounds;
    // With fewer than two points the bounds keep SDrawingRect's default value.
    if (numPoints >= 2) {
        bounds = SDrawingRect(SDrawingPoint(static_cast<float>(vertexList[0].x), static_cast<float>(vertexList[0].y)));
        for (std::int32_t i = 1; i < numPoints; ++i) {
            bounds |= SDrawingPoint(static_cast<float>(vertexList[i].x), static_cast<float>(vertexList[i].y));
        }
    }
    scratch_.clear();
    scratch_.reserve(28 + 8 * static_cast<std::size_t>(numPoints));
    putRect(scratch_, bounds);
    PutLE16(scratch_, red_);
    PutLE16(scratch_, green_);
    PutLE16(scratch_, blue_);
    // Only fill type 1 counts as filled; the device's default of 2 writes 0.
    PutLE16(scratch_, fillType_ == 1 ? 1 : 0);
    PutLE32(scratch_, static_cast<std::uint32_t>(numPoints));
    for (std::int32_t i = 0; i < numPoints; ++i) {
        PutFloat(scratch_, vertexList[i].x);
        PutFloat(scratch_, vertexList[i].y);
    }
    writeRecord(kPolylineKey, DescType::kData, scratch_.data(), static_cast<std::uint32_t>(scratch_.size()));
}

void DD2Blob2DDevice::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) {
    const OdGeVector3d n = normal.normal();
    // A unit normal along z, in either direction, keeps the circle flat in x-y; any x or y part,
    // or a zero normal, sends it to tessellation.
    if (std::fabs(n.x) > 1e-9 || std::fabs(n.y) > 1e-9 || n.length() == 0) {
        OdGiGeometrySimplifier::circleProc(center, radius, normal);
        return;
    }
    scratch_.clear();
    // Bounds come from the radius: centre (10, 5) with radius 2 gives left 8, top 7, right 12,
    // bottom 3.
    PutFloat(scratch_, center.x - radius);
    PutFloat(scratch_, center.y + radius);
    PutFloat(scratch_, center.x + radius);
    PutFloat(scratch_, center.y - radius);
    PutLE16(scratch_, red_);
    PutLE16(scratch_, green_);
    PutLE16(scratch_, blue_);
    PutLE16(scratch_, 0);
    PutFloat(scratch_, center.x);
    PutFloat(scratch_, center.y);
    PutLE16(scratch_, fillType_ == 1 ? 1 : 0);
    PutLE16(scratch_, 0);
    PutFloat(scratch_, radius);
    writeRecord(kCircleKey, DescType::kData, scratch_.data(), 40);
}
