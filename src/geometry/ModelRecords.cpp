/*
 * Implements the shared record helpers: the vertex-size lookup, the single header read behind
 * every ModelRecord, the capped skip log, and the stream check that runs before a descriptor is
 * made over outside bytes.
 */
#include "geometry/ModelRecords.h"

#include <iterator>
#include <ostream>

#include "core/ZoLog.h"

namespace {

constexpr std::uint32_t kLoggedSkips = 16;

} // namespace

std::uint32_t InterleavedVertexSize(std::uint32_t format) {
    // V2F, V3F, C4UB_V2F, C4UB_V3F, C3F_V3F, N3F_V3F, C4F_N3F_V3F, T2F_V3F, T4F_V4F, T2F_C4UB_V3F,
    // T2F_C3F_V3F, T2F_N3F_V3F, T2F_C4F_N3F_V3F, T4F_C4F_N3F_V4F.
    static constexpr std::uint32_t kSizes[] = {8, 12, 12, 16, 24, 24, 40, 20, 32, 24, 32, 32, 48, 60};
    constexpr std::uint32_t kFirst = 0x2A20;
    // The unsigned subtraction after the lower check keeps the index in range: 0x2A2D gives 60
    // bytes and 0x2A2E gives 0.
    if (format < kFirst || format - kFirst >= std::size(kSizes)) return 0;
    return kSizes[format - kFirst];
}

ZoCDesc ReadModelRecord(const ZoCDesc& d, ModelRecord& record) {
    ZoCDescInfo info;
    const ZoCDesc next = d.GetInfo(&info);
    record.key = info.key;
    record.isList = info.type == DescType::kList || info.type == DescType::kCountedList;
    record.data = info.data;
    // A record without data reports length 0, so readers can test the length alone.
    record.length = info.data ? info.dataLength : 0;
    return next;
}

ModelRecordLog::~ModelRecordLog() {
    // After 20 skips, Skip has written 16 lines and this line reports the other 4.
    if (skipped_ > kLoggedSkips) {
        ZoLog::LogError("Model records: %u more records skipped", static_cast<unsigned>(skipped_ - kLoggedSkips));
    }
}

void ModelRecordLog::Skip(std::uint16_t key, const char* why) {
    if (++skipped_ <= kLoggedSkips) ZoLog::LogError("Model record %u skipped: %s", static_cast<unsigned>(key), why);
}

bool CheckModelStream(const void* data, std::size_t length, const char* reader) {
    // A stream with no buffer drops whatever the check writes to it.
    std::ostream quiet(nullptr);
    const std::uint32_t errors = ZoCDesc::SanityCheck(data, length, 0xFFFF, false, quiet);
    // Bits up to 0xFFFF are warnings (an empty stream, a few bytes after the end).
    if (errors <= 0xFFFF) return true;
    ZoLog::LogError("%s: model records refused (descriptor errors 0x%X)", reader, static_cast<unsigned>(errors));
    return false;
}
