/*
 * Draws and measures 2D model streams. Drawing runs through WalkModelLevel, which hands each
 * non-list record to DrawRecord; that function checks the bounds, sets the colour and checks each
 * shape's length before passing the raw bytes on. Measuring walks the levels itself in
 * FindLevelBounds, because it also reads the keys of list descriptors and stops at the first
 * nested level that has a size. The byte overloads run CheckModelStream before any descriptor is
 * made over the data.
 */
#include "geometry/Zo2DDesc.h"

#include <cmath>

#include "geometry/DrawingGeometry.h"
#include "geometry/ModelRecords.h"

// These defaults are empty, so a delegate overrides only what it draws.
void Zo2DDescDrawProtocol::setForegroundColor(std::uint16_t, std::uint16_t, std::uint16_t) {}
void Zo2DDescDrawProtocol::draw2DText(const std::uint8_t*, std::uint32_t) {}
void Zo2DDescDrawProtocol::draw2DArc(const std::uint8_t*, std::uint32_t) {}
void Zo2DDescDrawProtocol::draw2DLine(const std::uint8_t*, std::uint32_t) {}
void Zo2DDescDrawProtocol::draw2DCircle(const std::uint8_t*, std::uint32_t) {}
void Zo2DDescDrawProtocol::draw2DPolyLine(const std::uint8_t*, std::uint32_t) {}

namespace {

constexpr std::uint32_t kBoundsSize = 16;
constexpr std::uint32_t kColourEnd = 22;
constexpr std::uint32_t kPolyLineHead = 28;
constexpr std::uint32_t kCircleSize = 40;

SDrawingRect ReadRect(const std::uint8_t* p) {
    return SDrawingRect(RecordF32(p), RecordF32(p + 4), RecordF32(p + 8), RecordF32(p + 12));
}

void DrawRecord(Zo2DDescDrawProtocol& delegate, const ModelRecord& r, ModelRecordLog& log) {
    if (r.length < kBoundsSize) {
        log.Skip(r.key, "a 2D record needs its bounds");
        return;
    }
    if (ReadRect(r.data).IsEmpty()) return;
    // Any key of 22 bytes or more sets the colour, extents and unknown keys included. A drawable
    // record of 16 to 21 bytes is skipped below, so no shape is drawn without a colour.
    if (r.length >= kColourEnd) {
        delegate.setForegroundColor(RecordU16(r.data + 16), RecordU16(r.data + 18), RecordU16(r.data + 20));
    }
    switch (r.key) {
    case ModelRecordKey::kPolyLine: {
        const std::int32_t n = r.length >= kPolyLineHead ? RecordS32(r.data + 24) : -1;
        // The count is signed, and 8n is computed in 64 bits so it cannot wrap. A 44-byte record
        // with n = 2 passes; n = 3 needs 52 bytes and is skipped.
        if (n < 0 || kPolyLineHead + 8 * static_cast<std::uint64_t>(n) > r.length) {
            log.Skip(r.key, "polyline points missing");
            return;
        }
        delegate.draw2DPolyLine(r.data, r.length);
        return;
    }
    case ModelRecordKey::kCircle:
        if (r.length < kCircleSize) {
            log.Skip(r.key, "a circle needs 40 bytes");
            return;
        }
        delegate.draw2DCircle(r.data, r.length);
        return;
    case ModelRecordKey::kText:
    case ModelRecordKey::kArc:
    case ModelRecordKey::kLine:
        if (r.length < kColourEnd) {
            log.Skip(r.key, "a 2D record needs its bounds and colour");
            return;
        }
        if (r.key == ModelRecordKey::kText) delegate.draw2DText(r.data, r.length);
        if (r.key == ModelRecordKey::kArc) delegate.draw2DArc(r.data, r.length);
        if (r.key == ModelRecordKey::kLine) delegate.draw2DLine(r.data, r.length);
        return;
    default:
        return;  // the extents and every other key are not drawn
    }
}

NSRect FindLevelBounds(ZoCDesc d, ModelRecordLog& log, int depth) {
    SDrawingRect extents;
    while (!d.IsTerminator()) {
        ModelRecord r;
        const ZoCDesc next = ReadModelRecord(d, r);
        if (r.isList) {
            if (depth + 1 >= kModelRecordMaxDepth) {
                log.Skip(r.key, "lists nested too deep");
            } else {
                // A nested level with a nonzero width or height ends the search, so later records
                // of this level are not read.
                const NSRect nested = FindLevelBounds(d.FirstItem(), log, depth + 1);
                if (nested.size.width != 0.0f || nested.size.height != 0.0f) return nested;
            }
        }
        // Lists are tested too, and a later extents record replaces an earlier one. One shorter
        // than 16 bytes is logged, and the earlier value is kept.
        if (r.key == ModelRecordKey::kExtents2D) {
            if (r.length < kBoundsSize) {
                log.Skip(r.key, "extents need four Float32");
            } else {
                extents = ReadRect(r.data);
            }
        }
        d = next;
    }
    NSRect result;
    result.origin = {extents.left, extents.bottom};
    // Extents (0, 10.7, 5.5, 0) give origin (0, 0) and size (5.5, 10).
    result.size = {extents.right - extents.left, std::trunc(std::fabs(extents.top - extents.bottom))};
    return result;
}

} // namespace

void Zo2DDesc::drawDesc(ZoCDesc desc) {
    if (!delegate) return;
    // There is one log per call, so the cap counts per stream and any summary line is written on
    // return.
    ModelRecordLog log;
    auto draw = [this, &log](const ZoCDesc&, const ModelRecord& r) { DrawRecord(*delegate, r, log); };
    WalkModelLevel(desc, log, draw);
}

bool Zo2DDesc::drawDesc(const void* data, std::size_t length) {
    if (!CheckModelStream(data, length, "Zo2DDesc")) return false;
    drawDesc(ZoCDesc::CreateZoCDesc(data, length));
    return true;
}

NSRect Zo2DDesc::findBB(ZoCDesc desc) {
    ModelRecordLog log;
    return FindLevelBounds(desc, log, 0);
}

NSRect Zo2DDesc::findBB(const void* data, std::size_t length) {
    if (!CheckModelStream(data, length, "Zo2DDesc")) return NSRect{};
    return findBB(ZoCDesc::CreateZoCDesc(data, length));
}
