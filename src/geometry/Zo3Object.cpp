/*
 * Finds the extents record of a 3D model, either among a list descriptor's items or as the first
 * such record in a checked byte stream, and reads it into a bounding box through one shared
 * reader.
 */
#include "geometry/Zo3Object.h"

#include "geometry/ModelRecords.h"

namespace {

// Writes min, max and the empty flag into box before returning, so an extents record flagged empty
// still fills box but yields false.
bool ReadExtents(Zo3BoundingBox& box, const ZoCDesc& item, ModelRecordLog& log) {
    ModelRecord r;
    ReadModelRecord(item, r);
    if (r.length < 24) {
        log.Skip(r.key, "extents need six Float32");
        return false;
    }
    box.min = {RecordF32(r.data), RecordF32(r.data + 4), RecordF32(r.data + 8)};
    box.max = {RecordF32(r.data + 12), RecordF32(r.data + 16), RecordF32(r.data + 20)};
    box.empty = r.length >= 28 && (r.data[24] & 1) != 0;
    return !box.empty;
}

} // namespace

bool GetDescBoundingBox(Zo3BoundingBox& box, ZoCDesc list) {
    const std::uint32_t index = list.KeyIndex(ModelRecordKey::kExtents3D);
    if (index == 0) return false;
    ModelRecordLog log;
    return ReadExtents(box, list.NthItem(index), log);
}

bool GetDescBoundingBox(Zo3BoundingBox& box, const void* data, std::size_t length) {
    if (!CheckModelStream(data, length, "GetDescBoundingBox")) return false;
    const ZoCDesc first = ZoCDesc::CreateZoCDesc(data, length);
    const ZoCDesc extents = first.NextDesc(ModelRecordKey::kExtents3D);
    if (extents.IsTerminator()) return false;
    ModelRecordLog log;
    return ReadExtents(box, extents, log);
}
