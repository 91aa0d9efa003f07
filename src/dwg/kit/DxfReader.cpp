#include "dwg/kit/DxfReader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dwg/kit/OdDbEntities.h"
#include "dwg/kit/OdServices.h"
#include "platform/Numbers.h"

namespace {

OdDbEntityPtr readNothing() { return {}; }

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
constexpr double kDegree = kPi / 180;
// Coordinates beyond this are taken as damage: the entity is left out.
constexpr double kMaxCoordinate = 1e20;
// The most copies one array insert may make.
constexpr std::int64_t kMaxInsertCopies = 65536;
// The largest count a 16-bit group holds (the vertex counts of a polygon mesh).
constexpr std::int64_t kMax16BitCount = 32767;
// Warnings about single entities, before they are only counted.
constexpr int kMaxEntityWarnings = 100;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Text values: only the line end's carriage return is not part of them.
std::string_view textValue(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

struct Group {
    int code = 0;
    std::string_view value;
    std::uint64_t line = 0;  // the line of the group code
};

// A broken drawing structure.
[[noreturn]] void fail(std::uint64_t line, const std::string& what) {
    throw OdError(eInvalidDxf, OdString("line " + platform::formatUInt(line) + ": " + what));
}

#if defined(__SSE2__)
// A quick path for the common short lines, on sixteen bytes at once: a group of a short code
// line and a short value line takes a fixed series of steps, without a loop turn and a
// hard-to-predict branch per byte. (SSE2 machines are little-endian: a word's first byte is its
// lowest.) Whatever it does not take goes the byte-by-byte way.

std::uint64_t loadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// One bit per byte of the block, the first byte lowest.
unsigned bytesEqual(__m128i block, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}
unsigned digitBytes(__m128i block) {
    const __m128i value = _mm_sub_epi8(block, _mm_set1_epi8('0'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value)));
}

// The number the first `count` (1-4) bytes of the word spell, all of them digits.
unsigned codeValue(std::uint64_t word, int count) {
    // Moving the digits to the top of four bytes leaves zero bytes in front of them, read as
    // leading zeros; then neighbouring digits pair up (tens and units in the even bytes).
    auto digits = static_cast<std::uint32_t>(word) << (8 * (4 - count)) & 0x0F0F0F0Fu;
    digits = digits * 10 + (digits >> 8);
    return (digits & 0xFF) * 100 + (digits >> 16 & 0xFF);
}
#endif

// The first line feed in [p, end), or end.
const char* lineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const unsigned found = bytesEqual(load16(p), '\n')) return p + std::countr_zero(found);
    }
#endif
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return nl ? static_cast<const char*>(nl) : end;
}

// Splits the bytes into group-code / value pairs.
class GroupReader {
public:
    explicit GroupReader(std::string_view data) : data_(data) {
        if (data_.size() >= 3 && std::memcmp(data_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }

    // The next group, or false at the end of the bytes.
    bool next(Group& g) {
        if (hasPending_) {
            g = pending_;
            hasPending_ = false;
            return true;
        }
#if defined(__SSE2__)
        if (nextShort(g)) return true;
#endif
        // Blanks around the code's digits are allowed; blank lines between groups are skipped.
        const char* const end = data_.data() + data_.size();
        const char* p = data_.data() + pos_;
        for (;;) {
            if (p >= end) {
                pos_ = data_.size();
                return false;
            }
            ++line_;
            while (p < end && *p != '\n' && isBlank(*p)) ++p;
            if (p < end && *p != '\n') break;
            if (p < end) ++p;  // a blank line
        }
        g.line = line_;
        int value = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            if (value > 1071) fail(line_, "a group code is out of range");
        }
        while (p < end && *p != '\n' && isBlank(*p)) ++p;
        if (p < end && *p != '\n') fail(line_, "a group code is no number");
        g.code = value;
        pos_ = p < end ? static_cast<std::size_t>(p + 1 - data_.data()) : data_.size();
        if (!readLine(g.value)) fail(line_, "the drawing ends after a group code");
        return true;
    }
    void pushBack(const Group& g) {
        pending_ = g;
        hasPending_ = true;
    }
    std::uint64_t line() const { return line_; }

private:
#if defined(__SSE2__)
    // The common group: a code line of one to four digits (after spaces) and a value line, both
    // ending within the next sixteen bytes. False (and nothing read) for anything else.
    bool nextShort(Group& g) {
        const char* const p = data_.data() + pos_;
        if (data_.size() - pos_ < 16) return false;
        const __m128i block = load16(p);
        unsigned feeds = bytesEqual(block, '\n');
        const int first = std::countr_zero(feeds);
        feeds &= feeds - 1;
        if (feeds == 0) return false;
        const int second = std::countr_zero(feeds);
        // The code: right-aligned by leading spaces, as most writers do, or not.
        const int codeEnd = first > 0 && p[first - 1] == '\r' ? first - 1 : first;
        const int lead = std::countr_zero(~bytesEqual(block, ' '));
        const int digits = codeEnd - lead;
        if (digits < 1 || digits > 4 || lead > 8) return false;
        const unsigned codeBytes = ((1u << digits) - 1) << lead;
        if ((digitBytes(block) & codeBytes) != codeBytes) return false;
        const auto code = static_cast<int>(codeValue(loadWord(p + lead), digits));
        if (code > 1071) return false;
        g.code = code;
        g.line = ++line_;
        ++line_;
        const int valueLength = second - first - 1;
        g.value = std::string_view(p + first + 1, valueLength > 0 && p[second - 1] == '\r' ? valueLength - 1 : valueLength);
        pos_ += static_cast<std::size_t>(second + 1);
        return true;
    }
#endif

    bool readLine(std::string_view& out) {
        if (pos_ >= data_.size()) return false;
        const char* start = data_.data() + pos_;
        const char* nl = lineEnd(start, data_.data() + data_.size());
        std::size_t len = static_cast<std::size_t>(nl - start);
        pos_ += len + (nl < data_.data() + data_.size() ? 1 : 0);
        if (len > 0 && start[len - 1] == '\r') --len;
        out = std::string_view(start, len);
        ++line_;
        return true;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 0;
    Group pending_;
    bool hasPending_ = false;
};

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads a plain decimal ("-12.375": sign, at most 15 digits, one point, no exponent) into
// `out`, exactly as from_chars reads it: the digits form an integer below 2^53 and the power of
// ten is exact, so the one division rounds correctly. False for anything else, which is left
// to from_chars.
bool plainDecimal(std::string_view v, double& out) {
    const char* p = v.data();
    const char* const end = p + v.size();
    const bool negative = p < end && *p == '-';
    if (negative || (p < end && *p == '+')) ++p;
    // Wrapping past 2^64 on long runs of digits does no harm: more than 15 digits are refused.
    std::uint64_t mantissa = 0;
    const auto digitRun = [&] {
        const char* const start = p;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
        return p - start;
    };
    std::ptrdiff_t digits = digitRun(), decimals = 0;
    if (p < end && *p == '.') {
        ++p;
        decimals = digitRun();
        digits += decimals;
    }
    if (p != end || digits == 0 || digits > 15) return false;
    const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    out = negative ? -value : value;
    return true;
}

// A number that cannot be used: the entity is left out.
struct BadValue {
    std::uint64_t line;
    const char* what;
};

// The groups of one record (entity or table entry) after its "0" group.
class Record {
public:
    std::string type;
    std::uint64_t line = 0;
    std::vector<Group> groups;

    bool is(std::string_view name) const { return type == name; }

    // Call after the groups are in place: indexes the first group of each small code, and notes
    // where the groups of larger codes are (most records have none).
    void index() {
        for (std::uint16_t& f : first_) f = kNone;
        high_.clear();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const int c = groups[i].code;
            if (c >= kIndexed) {
                high_.push_back(i);
            } else if (first_[c] == kNone && i < kNone) {
                first_[c] = static_cast<std::uint16_t>(i);
            }
        }
        lowComplete_ = groups.size() <= kNone;
    }
    const Group* find(int code) const {
        if (code >= kIndexed) {
            for (const std::size_t i : high_)
                if (groups[i].code == code) return &groups[i];
            return nullptr;
        }
        if (first_[code] != kNone) return &groups[first_[code]];
        if (lowComplete_) return nullptr;
        for (const Group& g : groups)
            if (g.code == code) return &g;
        return nullptr;
    }
    bool has(int code) const { return find(code) != nullptr; }

    static double number(const Group& g) {
        double d = 0;
        // A plain decimal has no blanks to trim.
        if (plainDecimal(g.value, d)) return d;
        const std::string_view v = trim(g.value);
        if (plainDecimal(v, d)) return d;
        const char* first = v.data();
        const char* last = v.data() + v.size();
        if (first != last && *first == '+') ++first;
        const auto r = std::from_chars(first, last, d);
        if (r.ec != std::errc() || r.ptr != last || first == last || !std::isfinite(d)) {
            throw BadValue{g.line, "a number cannot be read"};
        }
        return d;
    }
    static std::int64_t integer(const Group& g) {
        const std::string_view v = trim(g.value);
        std::int64_t i = 0;
        const char* first = v.data();
        const char* last = v.data() + v.size();
        if (first != last && *first == '+') ++first;
        const auto r = std::from_chars(first, last, i);
        if (r.ec != std::errc() || r.ptr != last || first == last) throw BadValue{g.line, "a whole number cannot be read"};
        return i;
    }
    double num(int code, double fallback) const {
        const Group* g = find(code);
        return g ? number(*g) : fallback;
    }
    std::int64_t integer(int code, std::int64_t fallback) const {
        const Group* g = find(code);
        return g ? integer(*g) : fallback;
    }
    std::string_view text(int code) const {
        const Group* g = find(code);
        return g ? textValue(g->value) : std::string_view();
    }
    // The point of codes x, x + 10, x + 20 (a missing coordinate is 0).
    OdGePoint3d point(int code) const {
        const OdGePoint3d p(num(code, 0), num(code + 10, 0), num(code + 20, 0));
        checkCoordinates(p, line);
        return p;
    }
    OdGeVector3d extrusion() const {
        const OdGeVector3d n(num(210, 0), num(220, 0), num(230, 1));
        return n.length() > 0 ? n.normal() : OdGeVector3d::kZAxis;
    }
    static void checkCoordinates(const OdGePoint3d& p, std::uint64_t line) {
        if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate || std::fabs(p.z) > kMaxCoordinate) {
            throw BadValue{line, "a coordinate is out of range"};
        }
    }

private:
    static constexpr int kIndexed = 80;  // codes 0-79: names, coordinates, colours, flags
    static constexpr std::uint16_t kNone = 0xFFFF;
    std::uint16_t first_[kIndexed] = {};
    bool lowComplete_ = true;  // every group is within reach of first_
    std::vector<std::size_t> high_;  // positions of the groups of codes from kIndexed on
};

OdCmEntityColor colorOf(const Record& r) {
    if (const Group* g = r.find(420)) {
        const std::int64_t rgb = Record::integer(*g);
        return OdCmEntityColor::byRGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                      static_cast<std::uint8_t>(rgb));
    }
    const std::int64_t index = r.integer(62, kACIbyLayer);
    if (index >= 1 && index <= 255) return OdCmEntityColor::byIndex(static_cast<std::uint16_t>(index));
    if (index == 0) return OdCmEntityColor::byBlock();
    return OdCmEntityColor::byLayer();
}

class DxfReader {
public:
    DxfReader(std::string_view bytes, OdDbHostAppServices* services)
        : groups_(bytes), services_(services), db_(OdDbDatabase::createObject(services)) {}

    OdDbDatabasePtr read();

private:
    // Reads the next record: its "0" group and every group up to the next "0".
    bool nextRecord(Record& r);
    void skipSection();
    void readTables();
    void readTableEntry(const std::string& table, const Record& r);
    void readBlocks();
    // Reads entities into the block until a record of one of the end types; returns it.
    std::string readEntities(OdDbBlockTableRecord* block, std::string_view end1, std::string_view end2);
    void readEntity(OdDbBlockTableRecord* block, Record& r);
    OdDbEntityPtr makeEntity(Record& r);
    OdDbEntityPtr makePolyline(Record& header);
    OdDbEntityPtr makeInsert(const Record& r);
    void skipFollowers(std::string_view follower);
    void pushBack(Record& r) {
        pending_ = std::move(r);
        havePending_ = true;
    }
    // The layer of an entity's layer name (made when the drawing has none of that name).
    OdDbStub* layerOf(std::string_view name);
    void warnEntity(const std::string& text);
    void finish();

    GroupReader groups_;
    OdDbHostAppServices* services_;
    OdDbDatabasePtr db_;
    bool viewportRead_ = false;
    int entityWarnings_ = 0;
    std::map<std::string, std::uint64_t> notDrawn_;
    // Layers by the very bytes that name them in the drawing (views into the drawing), so that
    // each entity finds its layer without making a name.
    std::unordered_map<std::string_view, OdDbStub*> layerIds_;
    std::vector<Record> vertices_;  // reused
    Record pending_;
    bool havePending_ = false;
};

bool DxfReader::nextRecord(Record& r) {
    if (havePending_) {
        havePending_ = false;
        r = std::move(pending_);
        return true;
    }
    Group g;
    do {
        if (!groups_.next(g)) return false;
        if (g.code == 999) continue;  // comment
        if (g.code != 0) fail(g.line, "a record must start with group code 0");
        break;
    } while (true);
    r.type = upper(trim(g.value));
    r.line = g.line;
    r.groups.clear();
    // Each group is read straight into its place in the record.
    for (;;) {
        Group& slot = r.groups.emplace_back();
        if (!groups_.next(slot)) {
            r.groups.pop_back();
            break;
        }
        if (slot.code == 0) {
            groups_.pushBack(slot);
            r.groups.pop_back();
            break;
        }
        if (slot.code == 999) r.groups.pop_back();
    }
    r.index();
    return true;
}

OdDbDatabasePtr DxfReader::read() {
    Record r;
    bool sawSection = false;
    while (nextRecord(r)) {
        if (r.is("EOF")) break;
        if (!r.is("SECTION")) fail(r.line, "SECTION expected, found " + r.type);
        sawSection = true;
        const std::string name = upper(trim(r.text(2)));
        if (name == "TABLES") {
            readTables();
        } else if (name == "BLOCKS") {
            readBlocks();
        } else if (name == "ENTITIES") {
            const std::string end = readEntities(db_->modelSpace(), "ENDSEC", {});
            if (end.empty()) fail(groups_.line(), "the drawing ends inside the ENTITIES section");
        } else {
            skipSection();
        }
    }
    if (!sawSection) fail(groups_.line(), "the drawing has no section");
    finish();
    return db_;
}

void DxfReader::skipSection() {
    Record r;
    while (nextRecord(r)) {
        if (r.is("ENDSEC")) return;
    }
    fail(groups_.line(), "the drawing ends inside a section");
}

void DxfReader::readTables() {
    Record r;
    std::string table;
    while (nextRecord(r)) {
        if (r.is("ENDSEC")) return;
        if (r.is("TABLE")) {
            table = upper(trim(r.text(2)));
        } else if (r.is("ENDTAB")) {
            table.clear();
        } else {
            try {
                readTableEntry(table, r);
            } catch (const BadValue& bad) {
                warnEntity("line " + platform::formatUInt(bad.line) + ": " + r.type + " table entry: " + bad.what);
            }
        }
    }
    fail(groups_.line(), "the drawing ends inside the TABLES section");
}

void DxfReader::readTableEntry(const std::string& table, const Record& r) {
    if (table == "LAYER" && r.is("LAYER")) {
        const std::string_view name = r.text(2);
        OdSmartPtr<OdDbLayerTableRecord> layer = odrxCast<OdDbLayerTableRecord>(db_->layerNamed(OdString(name)).openObject());
        const std::int64_t index = r.integer(62, kACIforeground);
        layer->setIsOff(index < 0);
        // A negative number is the colour of a layer that is off; the sign is dropped only within
        // the colour numbers, as the group may hold any 64-bit number.
        const std::int64_t positive = index >= -255 && index < 0 ? -index : index;
        layer->setColor(positive >= 1 && positive <= 255 ? OdCmEntityColor::byIndex(static_cast<std::uint16_t>(positive))
                                                         : OdCmEntityColor::byIndex(kACIforeground));
        if (const Group* g = r.find(420)) {
            const std::int64_t rgb = Record::integer(*g);
            layer->setColor(OdCmEntityColor::byRGB(static_cast<std::uint8_t>(rgb >> 16),
                                                   static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)));
        }
    } else if (table == "VPORT" && r.is("VPORT") && !viewportRead_ && upper(trim(r.text(2))) == "*ACTIVE") {
        OdDbViewportTableRecord* vp = db_->activeViewport();
        const OdGeVector3d direction(r.num(16, 0), r.num(26, 0), r.num(36, 1));
        const OdGePoint3d target = r.point(17);
        const OdGePoint2d center{r.num(12, 0), r.num(22, 0)};
        Record::checkCoordinates({center.x, center.y, 0}, r.line);
        const double height = r.num(40, 1);
        vp->setViewDirection(direction.length() > 0 ? direction : OdGeVector3d::kZAxis);
        vp->setTarget(target);
        vp->setCenterPoint(center);
        vp->setHeight(height > 0 ? height : 1);
        vp->setWidth(vp->height() * (r.num(41, 1) > 0 ? r.num(41, 1) : 1));
        vp->setViewTwist(std::fmod(r.num(51, 0), 360.0) * kDegree);
        viewportRead_ = true;
    }
}

void DxfReader::readBlocks() {
    Record r;
    while (nextRecord(r)) {
        if (r.is("ENDSEC")) return;
        if (!r.is("BLOCK")) {
            // ENDBLK records and anything between blocks.
            continue;
        }
        OdGePoint3d base;
        try {
            base = r.point(10);
        } catch (const BadValue& bad) {
            warnEntity("line " + platform::formatUInt(bad.line) + ": BLOCK base point: " + bad.what);
        }
        OdDbBlockTableRecord* block = db_->addBlock(OdString(r.text(2)), base);
        const std::string end = readEntities(block, "ENDBLK", "ENDSEC");
        if (end.empty()) fail(groups_.line(), "the drawing ends inside a block");
        if (end == "ENDSEC") return;
    }
    fail(groups_.line(), "the drawing ends inside the BLOCKS section");
}

std::string DxfReader::readEntities(OdDbBlockTableRecord* block, std::string_view end1, std::string_view end2) {
    Record r;
    while (nextRecord(r)) {
        if (r.is(end1) || (!end2.empty() && r.is(end2))) return r.type;
        if (r.is("SECTION") || r.is("EOF") || r.is("BLOCK")) {
            fail(r.line, r.type + " inside a list of entities");
        }
        readEntity(block, r);
    }
    return std::string();
}

void DxfReader::readEntity(OdDbBlockTableRecord* block, Record& r) {
    OdDbEntityPtr entity;
    try {
        entity = makeEntity(r);
        if (!entity) return;
        if (r.integer(67, 0) == 1) {
            db_->countPaperSpaceEntity();
            return;
        }
        entity->setColor(colorOf(r));
        entity->setLayer(layerOf(r.text(8)));
    } catch (const BadValue& bad) {
        warnEntity("line " + platform::formatUInt(bad.line) + ": " + r.type + " left out: " + bad.what);
        return;
    }
    block->appendEntity(std::move(entity));
}

OdDbStub* DxfReader::layerOf(std::string_view name) {
    if (name.empty()) name = "0";
    const auto known = layerIds_.find(name);
    if (known != layerIds_.end()) return known->second;
    OdDbStub* id = db_->layerNamed(OdString(name));
    layerIds_.emplace(name, id);
    return id;
}

void DxfReader::warnEntity(const std::string& text) {
    if (++entityWarnings_ <= kMaxEntityWarnings) {
        services_->warning(OdString(text));
    }
}

void DxfReader::finish() {
    for (const auto& [type, count] : notDrawn_) {
        services_->warning(OdString(type + " is not drawn (" + platform::formatUInt(count) + " left out)"));
    }
    if (entityWarnings_ > kMaxEntityWarnings) {
        services_->warning(OdString(platform::formatInt(entityWarnings_ - kMaxEntityWarnings) +
                                    " further entities were left out"));
    }
}

// Skips records of the follower type and the SEQEND that ends them (a missing SEQEND is
// tolerated: the next other record is read again as the next entity).
void DxfReader::skipFollowers(std::string_view follower) {
    Record r;
    while (nextRecord(r)) {
        if (r.is(follower)) continue;
        if (!r.is("SEQEND")) pushBack(r);
        return;
    }
}

OdDbEntityPtr DxfReader::makeEntity(Record& r) {
    const std::string_view t = r.type;
    OdDbEntityPtr made;
    if (t == "LINE") {
        OdSmartPtr<OdDbPolylineEntity> e = odrxCreate<OdDbPolylineEntity>();
        e->points = {r.point(10), r.point(11)};
        e->setDxfName("LINE");
        made = std::move(e);
    } else if (t == "CIRCLE") {
        OdSmartPtr<OdDbCircleEntity> e = odrxCreate<OdDbCircleEntity>();
        e->normal = r.extrusion();
        e->center = OdGeMatrix3d::planeToWorld(e->normal).transform(r.point(10));
        e->radius = r.num(40, 0);
        e->setDxfName("CIRCLE");
        made = std::move(e);
    } else if (t == "ARC") {
        OdSmartPtr<OdDbArcEntity> e = odrxCreate<OdDbArcEntity>();
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(r.extrusion());
        const double radius = r.num(40, 0);
        const double start = r.num(50, 0), end = r.num(51, 0);
        // The counter-clockwise span from start to end: 0 for equal angles, a full turn for
        // angles a whole number of turns apart.
        double span = 0;
        if (start != end) {
            span = std::fmod(end - start, 360.0);
            if (span <= 0) span += 360.0;
        }
        const double from = std::fmod(start, 360.0) * kDegree;
        e->arc = {plane.transform(r.point(10)), plane.transform(OdGeVector3d::kXAxis) * radius,
                  plane.transform(OdGeVector3d::kYAxis) * radius, from, from + span * kDegree};
        e->circular = true;
        e->setDxfName("ARC");
        made = std::move(e);
    } else if (t == "ELLIPSE") {
        OdSmartPtr<OdDbArcEntity> e = odrxCreate<OdDbArcEntity>();
        const OdGeVector3d normal = r.extrusion();
        const OdGePoint3d axisEnd = r.point(11);
        const OdGeVector3d major(axisEnd.x, axisEnd.y, axisEnd.z);
        const double ratio = r.num(40, 1);
        double start = r.num(41, 0), end = r.num(42, kTwoPi);
        if (major.length() == 0 || !(ratio > 0) || ratio > 1e6) throw BadValue{r.line, "a degenerate ellipse"};
        const OdGeVector3d minor = normal.crossProduct(major).normal() * (major.length() * ratio);
        double span = end - start;
        if (std::fabs(span) >= kTwoPi - 1e-12) {
            span = kTwoPi;
        } else {
            span = std::fmod(span, kTwoPi);
            if (span < 0) span += kTwoPi;
        }
        start = std::fmod(start, kTwoPi);
        e->arc = {r.point(10), major, minor, start, start + span};
        e->setDxfName("ELLIPSE");
        made = std::move(e);
    } else if (t == "LWPOLYLINE") {
        OdSmartPtr<OdDbPolylineEntity> e = odrxCreate<OdDbPolylineEntity>();
        e->normal = r.extrusion();
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(e->normal);
        const double elevation = r.num(38, 0);
        std::size_t vertices = 0;
        for (const Group& g : r.groups) vertices += g.code == 10;
        e->points.reserve(vertices);
        // Bulges (one per vertex) are kept only once one of them is not 0.
        std::vector<double>& bulges = e->bulges;
        for (std::size_t i = 0; i < r.groups.size(); ++i) {
            const Group& g = r.groups[i];
            if (g.code == 10) {
                const double x = Record::number(g);
                double y = 0;
                if (i + 1 < r.groups.size() && r.groups[i + 1].code == 20) y = Record::number(r.groups[++i]);
                const OdGePoint3d p(x, y, elevation);
                Record::checkCoordinates(p, g.line);
                e->points.push_back(plane.transform(p));
                if (!bulges.empty()) bulges.push_back(0);
            } else if (g.code == 42 && !e->points.empty()) {
                const double bulge = Record::number(g);
                if (bulges.empty() && bulge != 0) {
                    bulges.reserve(vertices);
                    bulges.resize(e->points.size(), 0);
                }
                if (!bulges.empty()) bulges.back() = bulge;
            }
        }
        e->closed = (r.integer(70, 0) & 1) != 0;
        e->setDxfName("LWPOLYLINE");
        made = std::move(e);
    } else if (t == "POLYLINE") {
        made = makePolyline(r);
        if (made) made->setDxfName("POLYLINE");
    } else if (t == "3DFACE" || t == "SOLID" || t == "TRACE") {
        OdSmartPtr<OdDbShellEntity> shell = odrxCreate<OdDbShellEntity>();
        OdInlineArray<OdGePoint3d, 4>& c = shell->points;
        c.push_back(r.point(10));
        c.push_back(r.point(11));
        c.push_back(r.point(12));
        if (r.has(13)) {
            const OdGePoint3d fourth = r.point(13);
            if (fourth != c[2]) c.push_back(fourth);
        }
        const bool triangle = c.size() == 3;
        if (t == "3DFACE") {
            if (triangle) {
                shell->faces = {3, 0, 1, 2};
            } else {
                shell->faces = {4, 0, 1, 2, 3};
            }
            shell->setDxfName("3DFACE");
        } else {
            const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(r.extrusion());
            for (OdGePoint3d& p : c) p = plane.transform(p);
            // Solids and traces run 1, 2, 4, 3 around their outline.
            if (triangle) {
                shell->faces = {3, 0, 1, 2};
            } else {
                shell->faces = {4, 0, 1, 3, 2};
            }
            shell->setFillType(kOdGiFillAlways);
            shell->setDxfName(t == "SOLID" ? "SOLID" : "TRACE");
        }
        made = std::move(shell);
    } else if (t == "INSERT") {
        bool followers = false;
        try {
            followers = r.integer(66, 0) == 1;
        } catch (const BadValue&) {
        }
        if (followers) skipFollowers("ATTRIB");
        made = makeInsert(r);
    } else if (t == "VERTEX" || t == "SEQEND" || t == "ATTRIB") {
        warnEntity("line " + platform::formatUInt(r.line) + ": " + r.type + " outside a polyline or insert is left out");
        return readNothing();
    } else {
        ++notDrawn_[r.type];
        return readNothing();
    }
    return made;
}

OdDbEntityPtr DxfReader::makePolyline(Record& header) {
    // The vertices follow as VERTEX records up to a SEQEND.
    std::vector<Record>& vertices = vertices_;
    vertices.clear();
    Record v;
    bool ended = false;
    while (nextRecord(v)) {
        if (v.is("VERTEX")) {
            vertices.push_back(std::move(v));
            continue;
        }
        if (!v.is("SEQEND")) pushBack(v);  // a missing SEQEND is tolerated
        ended = true;
        break;
    }
    if (!ended) fail(groups_.line(), "the drawing ends inside a POLYLINE");

    const std::int64_t flags = header.integer(70, 0);
    const OdGeVector3d normal = header.extrusion();
    if (flags & 64) {
        // Polyface mesh: points (vertex flag 64 set) then faces (indices 71-74, 1-based,
        // negative for an invisible edge, 0 for none).
        OdSmartPtr<OdDbShellEntity> shell = odrxCreate<OdDbShellEntity>();
        for (const Record& vr : vertices) {
            const std::int64_t vf = vr.integer(70, 0);
            if (vf & 64) {
                shell->points.push_back(vr.point(10));
                continue;
            }
            std::int32_t face[4];
            std::int32_t count = 0;
            const auto points = static_cast<std::int64_t>(shell->points.size());
            for (int code = 71; code <= 74; ++code) {
                const std::int64_t index = vr.integer(code, 0);
                if (index == 0) continue;
                // Bounded before its sign is dropped: the group may hold any 64-bit number.
                if (index < -points || index > points) throw BadValue{vr.line, "a face index is out of range"};
                face[count++] = static_cast<std::int32_t>((index < 0 ? -index : index) - 1);
            }
            if (count < 3) continue;
            shell->faces.push_back(count);
            shell->faces.append(face, face + count);
        }
        return shell;
    }
    if (flags & 16) {
        // Polygon mesh of M x N vertices; closed in M (flag 1) or N (flag 32) repeats the first
        // row or column at the end.
        const std::int64_t m = header.integer(71, 0), n = header.integer(72, 0);
        // The groups may hold any 64-bit number: both counts are bounded before their product is
        // formed, so that it can neither overflow nor wrap round to the vertex count.
        if (m < 1 || n < 1 || m > kMax16BitCount || n > kMax16BitCount) {
            throw BadValue{header.line, "the mesh's size is out of range"};
        }
        if (m * n != static_cast<std::int64_t>(vertices.size())) {
            throw BadValue{header.line, "the mesh's vertex count does not match its size"};
        }
        const bool closedM = flags & 1, closedN = flags & 32;
        OdSmartPtr<OdDbMeshEntity> mesh = odrxCreate<OdDbMeshEntity>();
        mesh->rows = static_cast<std::int32_t>(m + (closedM ? 1 : 0));
        mesh->columns = static_cast<std::int32_t>(n + (closedN ? 1 : 0));
        std::vector<OdGePoint3d> grid;
        grid.reserve(vertices.size());
        for (const Record& vr : vertices) grid.push_back(vr.point(10));
        mesh->points.reserve(static_cast<std::size_t>(mesh->rows) * static_cast<std::size_t>(mesh->columns));
        for (std::int32_t i = 0; i < mesh->rows; ++i)
            for (std::int32_t j = 0; j < mesh->columns; ++j)
                mesh->points.push_back(grid[static_cast<std::size_t>((i % m) * n + (j % n))]);
        return mesh;
    }
    OdSmartPtr<OdDbPolylineEntity> line = odrxCreate<OdDbPolylineEntity>();
    line->closed = (flags & 1) != 0;
    const bool is3d = (flags & 8) != 0;
    line->normal = is3d ? OdGeVector3d::kZAxis : normal;
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
    const double elevation = header.num(30, 0);
    bool anyBulge = false;
    std::vector<double> bulges;
    for (const Record& vr : vertices) {
        if (vr.integer(70, 0) & 16) continue;  // a spline frame point, not on the curve
        OdGePoint3d p = vr.point(10);
        if (!is3d) p = plane.transform(OdGePoint3d(p.x, p.y, elevation));
        line->points.push_back(p);
        bulges.push_back(is3d ? 0 : vr.num(42, 0));
        anyBulge = anyBulge || bulges.back() != 0;
    }
    if (anyBulge) line->bulges = std::move(bulges);
    return line;
}

OdDbEntityPtr DxfReader::makeInsert(const Record& r) {
    OdSmartPtr<OdDbBlockReferenceEntity> e = odrxCreate<OdDbBlockReferenceEntity>();
    e->database = db_.get();
    e->blockName = OdString(r.text(2));
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(r.extrusion());
    const OdGePoint3d at = r.point(10);
    const double sx = r.num(41, 1), sy = r.num(42, 1), sz = r.num(43, 1);
    for (double s : {sx, sy, sz})
        if (std::fabs(s) > 1e12) throw BadValue{r.line, "a scale factor is out of range"};
    const double rotation = std::fmod(r.num(50, 0), 360.0) * kDegree;
    std::int64_t columns = r.integer(70, 1), rows = r.integer(71, 1);
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    if (columns > kMaxInsertCopies || rows > kMaxInsertCopies || columns * rows > kMaxInsertCopies) {
        throw BadValue{r.line, "the insert's array is too large"};
    }
    const double dx = r.num(44, 0), dy = r.num(45, 0);
    Record::checkCoordinates({dx, dy, 0}, r.line);
    e->placement = plane * OdGeMatrix3d::translation(at.asVector()) * OdGeMatrix3d::rotationZ(rotation);
    e->scale = OdGeMatrix3d::scaling(sx, sy, sz);
    e->columns = static_cast<std::int32_t>(columns);
    e->rows = static_cast<std::int32_t>(rows);
    e->columnSpacing = dx;
    e->rowSpacing = dy;
    e->setDxfName("INSERT");
    return e;
}

} // namespace

bool odLooksLikeDxf(std::string_view bytes) {
    std::size_t i = bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < bytes.size() && isBlank(bytes[i])) ++i;
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const std::string_view first = trim(bytes.substr(i, end - i));
    return first == "0" || first == "999";
}

OdDbDatabasePtr odReadDxf(std::string_view bytes, OdDbHostAppServices* services) {
    return DxfReader(bytes, services).read();
}
