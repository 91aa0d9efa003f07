/*
 * Writes and reads keyed archives of ArchiveValue graphs as binary property lists. Writing builds
 * a libplist tree, a top dictionary with "$version", "$archiver", "$top" and "$objects", and
 * libplist then serialises it. Encoder flattens each value into the "$objects" array and refers to
 * it by its index, a UID; index 0 is the "$null" entry for nil. Reading does not use libplist:
 * BplistReader checks the trailer and locates each object against the bounds of the bytes, and
 * Decoder walks the archive layer over it, resolving the root UID, class entries and references
 * with memoising, cycle detection and a depth limit. The three public functions turn memory
 * exhaustion into an error text.
 */
#include "platform/KeyedArchive.h"

#include <plist/plist.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr const char* kArchiverName = "NSKeyedArchiver";
// Written as "$version"; on reading, the archive's "$version" must be an integer equal to it.
constexpr std::int64_t kArchiveVersion = 100000;

// The error pointer may be null, and the message is then dropped; each failure overwrites the
// message before it.
void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Encodes one code point as 1 to 4 UTF-8 bytes; the reader calls it only with non-surrogate values
// up to U+10FFFF. U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing, through libplist.

// Owns a plist node until it is handed to a container.
struct PlistHolder {
    plist_t node = nullptr;
    explicit PlistHolder(plist_t n) : node(n) {}
    ~PlistHolder() { if (node) plist_free(node); }
    PlistHolder(const PlistHolder&) = delete;
    PlistHolder& operator=(const PlistHolder&) = delete;
    plist_t release() { plist_t n = node; node = nullptr; return n; }
};

class Encoder {
public:
    Encoder(std::size_t maxDepth, std::string* error) : maxDepth_(maxDepth), error_(error) {}

    // The archive, in libplist's buffer.
    std::optional<ArchiveBuffer> run(const ArchiveValue& root) {
        // The holder frees the whole tree when run returns, whether or not it succeeds: that
        // includes "$objects" and every node appended to it. The returned bytes are a separate
        // buffer.
        PlistHolder top(plist_new_dict());
        // Kept as a raw pointer for appending; the top dictionary owns it once it is inserted
        // below.
        objects_ = plist_new_array();
        plist_dict_set_item(top.node, "$version", plist_new_uint(static_cast<std::uint64_t>(kArchiveVersion)));
        plist_dict_set_item(top.node, "$archiver", plist_new_string(kArchiverName));
        // topRef is inserted now and gets its "root" entry through the same pointer only after
        // encoding.
        plist_t topRef = plist_new_dict();
        plist_dict_set_item(top.node, "$top", topRef);
        plist_dict_set_item(top.node, "$objects", objects_);
        // Index 0 holds "$null", so UID 0 stands for nil. count_ stays equal to the array's
        // length, which is the UID that the next append takes.
        plist_array_append_item(objects_, plist_new_string("$null"));
        count_ = 1;

        std::uint64_t rootUid = 0;
        // A null root gives UID 0, so "root" then refers to "$null".
        if (!encode(root, 0, rootUid)) return std::nullopt;
        plist_dict_set_item(topRef, "root", plist_new_uid(rootUid));

        char* bin = nullptr;
        std::uint32_t length = 0;
        // bin stays null when libplist cannot serialise the tree.
        plist_to_bin(top.node, &bin, &length);
        if (!bin) {
            setError(error_, "the property list could not be written");
            return std::nullopt;
        }
        // The buffer keeps libplist's memory and frees it through this function with
        // plist_to_bin_free.
        return ArchiveBuffer(bin, length, [](void* p) { plist_to_bin_free(static_cast<char*>(p)); });
    }

private:
    // Returns the index the node takes in "$objects", which is the UID other objects use to refer
    // to it.
    std::uint64_t append(plist_t node) {
        plist_array_append_item(objects_, node);
        return count_++;
    }

    // Each class name is appended once per archive and afterwards reused by UID. The memo is keyed
    // by name, so a later chain given for the same name is not written.
    std::uint64_t classUid(const std::string& name, std::initializer_list<const char*> chain) {
        auto it = classes_.find(name);
        if (it != classes_.end()) return it->second;
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "$classname", plist_new_string(name.c_str()));
        plist_t list = plist_new_array();
        for (const char* c : chain) plist_array_append_item(list, plist_new_string(c));
        plist_dict_set_item(entry, "$classes", list);
        const std::uint64_t uid = append(entry);
        classes_.emplace(name, uid);
        return uid;
    }

    // plist_new_string takes a C string, so an embedded NUL would cut the text short; such a text
    // is refused along with invalid UTF-8. Equal texts, keys included, share one UID: a key used
    // by ten dictionaries is stored once.
    bool encodeText(const std::string& s, std::uint64_t& uid) {
        if (s.find('\0') != std::string::npos || !isValidUtf8(s)) {
            setError(error_, "a text is not valid UTF-8 or holds a NUL character");
            return false;
        }
        auto it = texts_.find(s);
        if (it != texts_.end()) {
            uid = it->second;
            return true;
        }
        uid = append(plist_new_string(s.c_str()));
        texts_.emplace(s, uid);
        return true;
    }

    // depth is 0 for the root and grows by one with each container level. It is checked before the
    // kind, so with maxDepth 1 a text inside an array inside the root array fails at depth 2.
    bool encode(const ArchiveValue& v, std::size_t depth, std::uint64_t& uid) {
        if (depth > maxDepth_) {
            setError(error_, "the value graph is nested too deeply");
            return false;
        }
        switch (v.kind()) {
        // Nil is never appended; it refers to the "$null" entry.
        case ArchiveValue::Kind::Null:
            uid = 0;
            return true;
        case ArchiveValue::Kind::Text:
            return encodeText(v.text().str(), uid);
        case ArchiveValue::Kind::Data: {
            const ArchiveBytes& b = *v.data();
            // Byte data is not shared between occurrences: each occurrence appends its own copy of
            // the bytes.
            uid = append(plist_new_data(reinterpret_cast<const char*>(b.data()), b.size()));
            return true;
        }
        case ArchiveValue::Kind::Integer:
            uid = append(plist_new_uint(static_cast<std::uint64_t>(v.integerValue())));
            return true;
        case ArchiveValue::Kind::Real:
            uid = append(plist_new_real(v.realValue()));
            return true;
        case ArchiveValue::Kind::Boolean:
            uid = append(plist_new_bool(v.boolValue() ? 1 : 0));
            return true;
        case ArchiveValue::Kind::Date: {
            plist_t node = plist_new_dict();
            // The node takes its UID before its class entry is appended, and before any item of a
            // container is, so whatever is newly appended for a container comes after it.
            uid = append(node);
            plist_dict_set_item(node, "NS.time", plist_new_real(v.dateValue()));
            plist_dict_set_item(node, "$class", plist_new_uid(classUid("NSDate", {"NSDate", "NSObject"})));
            return true;
        }
        case ArchiveValue::Kind::Array: {
            plist_t node = plist_new_dict();
            uid = append(node);
            plist_t refs = plist_new_array();
            plist_dict_set_item(node, "NS.objects", refs);
            for (const ArchiveValue& item : *v.array()) {
                std::uint64_t itemUid = 0;
                // A failure deep inside returns at once, and the partial tree is freed along with
                // top.
                if (!encode(item, depth + 1, itemUid)) return false;
                plist_array_append_item(refs, plist_new_uid(itemUid));
            }
            plist_dict_set_item(node, "$class", plist_new_uid(classUid("NSArray", {"NSArray", "NSObject"})));
            return true;
        }
        case ArchiveValue::Kind::Dictionary: {
            plist_t node = plist_new_dict();
            uid = append(node);
            plist_t keys = plist_new_array();
            plist_t values = plist_new_array();
            plist_dict_set_item(node, "NS.keys", keys);
            plist_dict_set_item(node, "NS.objects", values);
            // All keys are encoded before any value, so new key texts get the lower UIDs. Both
            // loops walk the dictionary in its insertion order, so the two reference arrays line
            // up by position.
            for (const auto& [key, value] : *v.dictionary()) {
                std::uint64_t keyUid = 0;
                if (!encodeText(key, keyUid)) return false;
                plist_array_append_item(keys, plist_new_uid(keyUid));
            }
            for (const auto& entry : *v.dictionary()) {
                std::uint64_t valueUid = 0;
                if (!encode(entry.second, depth + 1, valueUid)) return false;
                plist_array_append_item(values, plist_new_uid(valueUid));
            }
            plist_dict_set_item(node, "$class",
                                plist_new_uid(classUid("NSDictionary", {"NSDictionary", "NSObject"})));
            return true;
        }
        }
        // Reached only for a kind value outside the enumeration.
        setError(error_, "unknown value kind");
        return false;
    }

    std::size_t maxDepth_;
    std::string* error_;
    plist_t objects_ = nullptr;  // owned by the top dictionary
    std::uint64_t count_ = 0;
    // Class name to the UID of its class entry.
    std::map<std::string, std::uint64_t> classes_;
    // Text to its UID, so that equal texts are shared.
    std::map<std::string, std::uint64_t, std::less<>> texts_;
};

// ---------------------------------------------------------------------------------------------
// Reading: a bounded reader of binary property lists, and the keyed-archive layer over it.

// One object of the property list, located but not yet decoded.
struct BObject {
    // The type follows the marker's high nibble. Fill is a padding object and Set a property-list
    // set; both are located but decodeScalar refuses them.
    enum class Type { Null, Bool, Int, Real, Date, Data, Ascii, Utf16, Uid, Array, Set, Dict, Fill };
    Type type = Type::Null;
    bool boolValue = false;
    std::uint64_t count = 0;   // bytes (data, ascii), code units (utf16), entries (containers)
    std::size_t pos = 0;       // start of the payload
    std::uint8_t lowNibble = 0;
};

// Reads a binary property list in place, without copying. Each offset and length is checked
// against end_, the start of the trailer, before it is followed, and one that reaches into the
// trailer or beyond is reported as an error.
class BplistReader {
public:
    BplistReader(std::span<const std::uint8_t> d, std::string* error) : d_(d), error_(error) {}

    bool open(const KeyedArchiveLimits& limits) {
        at_ = 0;
        // The data needs the 8-byte header, at least one object byte and the 32-byte trailer, and
        // must start with kKeyedArchiveMagic.
        if (d_.size() < 8 + 32 + 1 || std::memcmp(d_.data(), kKeyedArchiveMagic.data(), kKeyedArchiveMagic.size()) != 0)
            return fail("not a binary property list");
        // The trailer is the last 32 bytes: the offset size at 6, the reference size at 7, then
        // the object count, the top object and the offset-table offset as 8-byte big-endian
        // numbers at 8, 16 and 24.
        const std::size_t t = d_.size() - 32;
        at_ = t;
        offsetSize_ = d_[t + 6];
        refSize_ = d_[t + 7];
        numObjects_ = be(t + 8, 8);
        topObject_ = be(t + 16, 8);
        tableOffset_ = be(t + 24, 8);
        // Objects and the offset table must lie before the trailer.
        end_ = t;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail("bad integer sizes in the property list trailer");
        if (numObjects_ == 0 || numObjects_ > limits.maxObjects) return fail("bad object count");
        if (topObject_ >= numObjects_) return fail("top object out of range");
        // The table must start after the header and at least one object byte.
        if (tableOffset_ < 9 || tableOffset_ > end_) return fail("offset table out of range");
        // The table holds one offset of offsetSize_ bytes per object and must end by the trailer;
        // dividing avoids overflow. With 20 bytes before the trailer and 2-byte offsets, at most
        // 10 objects fit.
        if (numObjects_ > (end_ - tableOffset_) / offsetSize_) return fail("offset table runs past the end");
        // A reference of refSize_ bytes must reach every object, so 1-byte references allow at
        // most 256 objects; 8-byte references reach any count.
        if (refSize_ < 8 && numObjects_ > (std::uint64_t(1) << (8 * refSize_))) return fail("bad reference size");
        return true;
    }

    std::uint64_t topObject() const { return topObject_; }
    std::uint64_t numObjects() const { return numObjects_; }

    // Locates an object by its reference through the offset table and reads its marker: the high
    // nibble gives the type and the low nibble a size or a count. Nothing is decoded yet, and at_
    // is set so that an error names this object's byte.
    bool object(std::uint64_t ref, BObject& o) {
        if (ref >= numObjects_) return fail("object reference out of range");
        // In range because open checked that the whole table lies before the trailer.
        at_ = static_cast<std::size_t>(tableOffset_ + ref * offsetSize_);
        const std::uint64_t off = be(at_, offsetSize_);
        // An object must start after the header and before the offset table.
        if (off < 8 || off >= tableOffset_) return fail("object offset out of range");
        std::size_t p = static_cast<std::size_t>(off);
        at_ = p;
        const std::uint8_t marker = d_[p++];
        const std::uint8_t hi = marker >> 4, lo = marker & 0x0F;
        o = BObject();
        o.lowNibble = lo;
        switch (hi) {
        // Null, booleans and fill carry no payload.
        case 0x0:
            if (marker == 0x00) o.type = BObject::Type::Null;
            else if (marker == 0x08 || marker == 0x09) { o.type = BObject::Type::Bool; o.boolValue = marker == 0x09; }
            else if (marker == 0x0F) o.type = BObject::Type::Fill;
            else return fail("unknown object marker");
            o.pos = p;
            return true;
        case 0x1:
            // Integers take 1 << lo bytes: 1, 2, 4, 8 or 16.
            if (lo > 4) return fail("bad integer size");
            o.type = BObject::Type::Int;
            o.count = std::uint64_t(1) << lo;
            break;
        case 0x2:
            // Reals are 4-byte floats (lo 2) or 8-byte doubles (lo 3).
            if (lo != 2 && lo != 3) return fail("bad real size");
            o.type = BObject::Type::Real;
            o.count = std::uint64_t(1) << lo;
            break;
        case 0x3:
            // Dates must be 8-byte reals.
            if (marker != 0x33) return fail("bad date");
            o.type = BObject::Type::Date;
            o.count = 8;
            break;
        // Data, ASCII, UTF-16, arrays, sets and dictionaries carry a count in the low nibble. With
        // the nibble 0x0F, the count is instead in an integer object of 1 to 8 bytes that follows:
        // marker 0x5F, then 0x10 0x14, is an ASCII text of 20 bytes.
        case 0x4: case 0x5: case 0x6: case 0xA: case 0xC: case 0xD: {
            std::uint64_t n = lo;
            if (lo == 0x0F) {
                if (p >= end_) return fail("object runs past the end");
                const std::uint8_t m = d_[p++];
                if ((m >> 4) != 0x1 || (m & 0x0F) > 3) return fail("bad length");
                const std::size_t size = std::size_t(1) << (m & 0x0F);
                // After the check above, p is at most end_, so this subtraction cannot wrap.
                if (size > end_ - p) return fail("object runs past the end");
                n = be(p, size);
                p += size;
            }
            o.count = n;
            std::uint64_t unit = 1;
            switch (hi) {
            case 0x4: o.type = BObject::Type::Data; break;
            case 0x5: o.type = BObject::Type::Ascii; break;
            case 0x6: o.type = BObject::Type::Utf16; unit = 2; break;
            case 0xA: o.type = BObject::Type::Array; unit = refSize_; break;
            case 0xC: o.type = BObject::Type::Set; unit = refSize_; break;
            default: o.type = BObject::Type::Dict; unit = 2 * std::uint64_t(refSize_); break;
            }
            // The payload is the count times a unit: 2 bytes per UTF-16 unit, one reference per
            // array or set entry, two per dictionary entry. It must end by the trailer; dividing
            // avoids overflow.
            if (n > (end_ - p) / unit) return fail("object length runs past the end");
            o.pos = p;
            return true;
        }
        case 0x8:
            o.type = BObject::Type::Uid;
            // A UID's low nibble is its byte length minus one, and more than 8 bytes is refused.
            o.count = std::uint64_t(lo) + 1;
            if (o.count > 8) return fail("bad reference size");
            break;
        default:
            return fail("unknown object marker");
        }
        // Fixed-size payloads must also end by the trailer.
        if (o.count > end_ - p) return fail("object runs past the end");
        o.pos = p;
        return true;
    }

    // Scalars of a located object.
    std::int64_t intValue(const BObject& o) const {
        // A 16-byte integer yields its low 8 bytes; intFits tells whether that loses anything.
        if (o.count == 16) return static_cast<std::int64_t>(be(o.pos + 8, 8));
        const std::uint64_t u = be(o.pos, static_cast<std::size_t>(o.count));
        return static_cast<std::int64_t>(u);  // 8-byte integers are signed; shorter ones are not
    }
    // Only 16-byte integers can exceed int64_t. They fit when the high half is zero and the low
    // half is at most INT64_MAX.
    bool intFits(const BObject& o) const {
        if (o.count != 16) return true;
        const std::uint64_t high = be(o.pos, 8), low = be(o.pos + 8, 8);
        return high == 0 && low <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    }
    // 4-byte reals are widened from float. Dates also arrive here, as 8-byte reals.
    double realValue(const BObject& o) const {
        if (o.count == 4) {
            const auto bits = static_cast<std::uint32_t>(be(o.pos, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        const std::uint64_t bits = be(o.pos, 8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::uint64_t uidValue(const BObject& o) const { return be(o.pos, static_cast<std::size_t>(o.count)); }
    std::span<const std::uint8_t> bytes(const BObject& o) const {
        return d_.subspan(o.pos, static_cast<std::size_t>(o.count));
    }
    // References are refSize_-byte big-endian numbers packed from pos onward. The index must lie
    // within the payload that object() checked, which callers keep by looping up to count.
    std::uint64_t ref(const BObject& o, std::uint64_t index) const {
        return be(static_cast<std::size_t>(o.pos + index * refSize_), refSize_);
    }
    // For a dictionary: the key and value references of entry i.
    std::uint64_t keyRef(const BObject& o, std::uint64_t i) const { return ref(o, i); }
    // A dictionary stores all its key references and then all its value references: with 3
    // entries, the value of entry 1 is reference 4.
    std::uint64_t valueRef(const BObject& o, std::uint64_t i) const { return ref(o, o.count + i); }

    // The text of a string object; nothing for other objects and for invalid text.
    bool text(const BObject& o, std::string& out) {
        // The text comes out as UTF-8.
        out.clear();
        if (o.type == BObject::Type::Ascii) {
            auto b = bytes(o);
            for (std::uint8_t c : b)
                if (c >= 0x80) return fail("a text is not ASCII");
            out.assign(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        }
        if (o.type == BObject::Type::Utf16) {
            // Reserves one byte per unit, the least the UTF-8 form can take.
            out.reserve(static_cast<std::size_t>(o.count));
            for (std::uint64_t i = 0; i < o.count; ++i) {
                std::uint32_t u = static_cast<std::uint32_t>(be(static_cast<std::size_t>(o.pos + 2 * i), 2));
                // A high surrogate must be followed by a low one, and the two form one code point:
                // D83D DE00 gives U+1F600.
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (i + 1 >= o.count) return fail("a text holds an unpaired surrogate");
                    const auto l = static_cast<std::uint32_t>(be(static_cast<std::size_t>(o.pos + 2 * (i + 1)), 2));
                    if (l < 0xDC00 || l > 0xDFFF) return fail("a text holds an unpaired surrogate");
                    u = 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00);
                    ++i;
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    return fail("a text holds an unpaired surrogate");
                }
                appendUtf8(out, u);
            }
            return true;
        }
        return fail("a text was expected");
    }

    // Records the message with its offset and returns false, so callers can return its result
    // directly.
    bool fail(const char* message) {
        setError(error_, located(message));
        return false;
    }
    // The message with the byte offset of the object (or trailer field) read last.
    std::string located(const char* message) const {
        return std::string(message) + " (byte " + std::to_string(at_) + ")";
    }

private:
    // Reads size bytes, at most 8, as a big-endian number; callers have already checked the range.
    std::uint64_t be(std::size_t at, std::size_t size) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i) v = (v << 8) | d_[at + i];
        return v;
    }

    std::span<const std::uint8_t> d_;
    std::string* error_;
    std::uint8_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t numObjects_ = 0, topObject_ = 0, tableOffset_ = 0;
    std::size_t end_ = 0;
    std::size_t at_ = 0;  // where the object (or trailer field) read last starts
};

// Turns the archive layer of a property list into ArchiveValues, on a reader whose open succeeded.
// run reads the top keys and then decodes from the root UID. objects_ is the "$objects" array
// through which every UID is resolved. memo_ holds each object once it is decoded, and state_
// marks the objects being decoded on the current path.
class Decoder {
public:
    Decoder(BplistReader& r, const KeyedArchiveLimits& limits, std::string* error)
        : r_(r), limits_(limits), error_(error) {}

    std::optional<ArchiveValue> run() {
        BObject top;
        if (!r_.object(r_.topObject(), top)) return std::nullopt;
        if (top.type != BObject::Type::Dict) return fail("the archive's top object is not a dictionary");

        std::optional<BObject> archiver, version, topRefs, objects;
        // Keys other than these four are ignored, and a repeated key keeps its last value.
        for (std::uint64_t i = 0; i < top.count; ++i) {
            BObject key, value;
            std::string name;
            if (!r_.object(r_.keyRef(top, i), key) || !r_.text(key, name)) return std::nullopt;
            if (!r_.object(r_.valueRef(top, i), value)) return std::nullopt;
            if (name == "$archiver") archiver = value;
            else if (name == "$version") version = value;
            else if (name == "$top") topRefs = value;
            else if (name == "$objects") objects = value;
        }
        std::string archiverName;
        // The archiver must be a text equal to kArchiverName, and the version an integer equal to
        // kArchiveVersion.
        if (!archiver || !r_.text(*archiver, archiverName) || archiverName != kArchiverName)
            return fail("not a keyed archive (no \"$archiver\" \"NSKeyedArchiver\")");
        if (!version || version->type != BObject::Type::Int || !r_.intFits(*version) ||
            r_.intValue(*version) != kArchiveVersion)
            return fail("unsupported keyed archive version");
        if (!objects || objects->type != BObject::Type::Array) return fail("the archive has no object table");
        if (!topRefs || topRefs->type != BObject::Type::Dict) return fail("the archive has no \"$top\"");
        objects_ = *objects;
        // The "$objects" count is limited on its own, because it sizes memo_ and state_ below.
        if (objects_.count == 0 || objects_.count > limits_.maxObjects) return fail("bad archived object count");

        std::optional<std::uint64_t> rootUid;
        // Only "root" is taken from "$top": other entries are skipped without their values being
        // read, and a repeated root keeps the last one.
        for (std::uint64_t i = 0; i < topRefs->count; ++i) {
            BObject key, value;
            std::string name;
            if (!r_.object(r_.keyRef(*topRefs, i), key) || !r_.text(key, name)) return std::nullopt;
            if (name != "root") continue;
            if (!r_.object(r_.valueRef(*topRefs, i), value)) return std::nullopt;
            if (value.type != BObject::Type::Uid) return fail("the archive's root is not a reference");
            rootUid = r_.uidValue(value);
        }
        if (!rootUid) return fail("the archive has no root object");

        const auto n = static_cast<std::size_t>(objects_.count);
        memo_.assign(n, std::nullopt);
        state_.assign(n, 0);
        ArchiveValue root;
        if (!decode(*rootUid, 0, root)) return std::nullopt;
        return root;
    }

private:
    enum class ClassKind { Unknown, Dictionary, Array, Date, Text, Data };

    // fail serves run, which returns an optional; failed serves the helpers that return bool.
    std::nullopt_t fail(const char* message) {
        setError(error_, r_.located(message));
        return std::nullopt;
    }
    bool failed(const char* message) {
        setError(error_, r_.located(message));
        return false;
    }

    // A UID indexes "$objects", and the entry there is a reference to the property-list object.
    bool objectAt(std::uint64_t uid, BObject& o) {
        if (uid >= objects_.count) return failed("archived reference out of range");
        return r_.object(r_.ref(objects_, uid), o);
    }

    // Here ref is a property-list reference, and it must lead to a UID object.
    bool uidOf(std::uint64_t ref, std::uint64_t& uid) {
        BObject o;
        if (!r_.object(ref, o)) return false;
        if (o.type != BObject::Type::Uid) return failed("an archived reference was expected");
        uid = r_.uidValue(o);
        return true;
    }

    // Finds what a class entry decodes as and memoises it by UID, so an entry shared by many
    // objects is read once. A known "$classname" decides; otherwise the first known name in
    // "$classes" does, so a class with an unlisted name whose chain holds NSMutableArray decodes
    // as an array. When both keys give a known name, whichever comes first in the entry wins.
    bool classKind(std::uint64_t uid, ClassKind& kind) {
        auto it = classMemo_.find(uid);
        if (it != classMemo_.end()) {
            kind = it->second;
            return true;
        }
        BObject entry;
        if (!objectAt(uid, entry)) return false;
        if (entry.type != BObject::Type::Dict) return failed("a class entry is not a dictionary");
        kind = ClassKind::Unknown;
        auto consider = [&](const std::string& name) {
            if (kind != ClassKind::Unknown) return;
            if (name == "NSDictionary" || name == "NSMutableDictionary") kind = ClassKind::Dictionary;
            else if (name == "NSArray" || name == "NSMutableArray") kind = ClassKind::Array;
            else if (name == "NSDate") kind = ClassKind::Date;
            else if (name == "NSString" || name == "NSMutableString") kind = ClassKind::Text;
            else if (name == "NSData" || name == "NSMutableData") kind = ClassKind::Data;
        };
        for (std::uint64_t i = 0; i < entry.count; ++i) {
            BObject key, value;
            std::string name;
            if (!r_.object(r_.keyRef(entry, i), key) || !r_.text(key, name)) return false;
            if (!r_.object(r_.valueRef(entry, i), value)) return false;
            if (name == "$classname") {
                std::string cls;
                if (!r_.text(value, cls)) return false;
                consider(cls);
            } else if (name == "$classes") {
                if (value.type != BObject::Type::Array) return failed("a class chain is not an array");
                for (std::uint64_t k = 0; k < value.count && kind == ClassKind::Unknown; ++k) {
                    BObject c;
                    std::string cls;
                    if (!r_.object(r_.ref(value, k), c) || !r_.text(c, cls)) return false;
                    consider(cls);
                }
            }
        }
        // Only recognised kinds are memoised; an unknown class fails the decode.
        if (kind == ClassKind::Unknown) return failed("the archive holds an object of an unsupported class");
        classMemo_.emplace(uid, kind);
        return true;
    }

    // UID 0 is nil. A memoised object is reused, so an object referred to many times, such as a
    // text used as many keys, is decoded once and its copies share storage. state_ catches a
    // container reached again while it is still being decoded, as with an array listing its own
    // UID. The depth check comes after the memo, so only objects not yet decoded count against the
    // limit.
    bool decode(std::uint64_t uid, std::size_t depth, ArchiveValue& out) {
        if (uid == 0) {
            out = ArchiveValue();
            return true;
        }
        if (uid >= objects_.count) return failed("archived reference out of range");
        const auto at = static_cast<std::size_t>(uid);
        if (memo_[at]) {
            out = *memo_[at];
            return true;
        }
        if (state_[at] != 0) return failed("the archive holds a container that contains itself");
        if (depth > limits_.maxDepth) return failed("the archive is nested too deeply");
        state_[at] = 1;
        BObject o;
        if (!objectAt(uid, o)) return false;
        if (!decodeObject(o, depth, out)) return false;
        memo_[at] = out;
        // state_ is cleared only on success; after a failure the whole decode is abandoned.
        state_[at] = 0;
        return true;
    }

    // Decodes plain property-list values, which sit directly in "$objects" or inline in an
    // archived object.
    bool decodeScalar(const BObject& o, ArchiveValue& out) {
        switch (o.type) {
        case BObject::Type::Null: out = ArchiveValue(); return true;
        case BObject::Type::Bool: out = ArchiveValue::boolean(o.boolValue); return true;
        case BObject::Type::Int:
            // A 16-byte integer beyond int64_t fails rather than being cut.
            if (!r_.intFits(o)) return failed("an archived integer is out of range");
            out = ArchiveValue::integer(r_.intValue(o));
            return true;
        case BObject::Type::Real: out = ArchiveValue::real(r_.realValue(o)); return true;
        case BObject::Type::Date: out = ArchiveValue::dateSinceReferenceDate(r_.realValue(o)); return true;
        case BObject::Type::Data: {
            auto b = r_.bytes(o);
            out = ArchiveValue(ArchiveBytes(b.begin(), b.end()));
            return true;
        }
        case BObject::Type::Ascii:
        case BObject::Type::Utf16: {
            std::string s;
            if (!r_.text(o, s)) return false;
            out = ArchiveValue(Text(std::move(s)));
            return true;
        }
        // UIDs, sets, fill, arrays and dictionaries are refused here.
        default: return failed("unexpected object in the archive");
        }
    }

    // A reference list ("NS.keys", "NS.objects") of a container.
    bool refList(const BObject& list, std::vector<std::uint64_t>& uids) {
        if (list.type != BObject::Type::Array) return failed("a reference list is not an array");
        uids.clear();
        uids.reserve(static_cast<std::size_t>(list.count));
        for (std::uint64_t i = 0; i < list.count; ++i) {
            std::uint64_t uid = 0;
            if (!uidOf(r_.ref(list, i), uid)) return false;
            uids.push_back(uid);
        }
        return true;
    }

    bool decodeObject(const BObject& o, std::size_t depth, ArchiveValue& out) {
        // An archived object is a dictionary carrying "$class"; anything else is decoded as a
        // plain value.
        if (o.type != BObject::Type::Dict) return decodeScalar(o, out);

        std::optional<BObject> cls, keys, values, time, string, data;
        // Only the six keys used below are collected; others are ignored.
        for (std::uint64_t i = 0; i < o.count; ++i) {
            BObject key, value;
            std::string name;
            if (!r_.object(r_.keyRef(o, i), key) || !r_.text(key, name)) return false;
            if (!r_.object(r_.valueRef(o, i), value)) return false;
            if (name == "$class") cls = value;
            else if (name == "NS.keys") keys = value;
            else if (name == "NS.objects") values = value;
            else if (name == "NS.time") time = value;
            else if (name == "NS.string") string = value;
            else if (name == "NS.data") data = value;
        }
        if (!cls || cls->type != BObject::Type::Uid) return failed("an archived object has no class");
        ClassKind kind;
        if (!classKind(r_.uidValue(*cls), kind)) return false;

        switch (kind) {
        case ClassKind::Dictionary: {
            std::vector<std::uint64_t> keyUids, valueUids;
            if (!keys || !values) return failed("an archived dictionary lacks its keys or objects");
            if (!refList(*keys, keyUids) || !refList(*values, valueUids)) return false;
            // Keys and objects pair up by position, so their counts must match.
            if (keyUids.size() != valueUids.size()) return failed("an archived dictionary has unequal key and object counts");
            ArchiveDictionary dict;
            for (std::size_t i = 0; i < keyUids.size(); ++i) {
                ArchiveValue key, value;
                if (!decode(keyUids[i], depth + 1, key)) return false;
                // A nil key, UID 0, is not a text and fails.
                if (key.kind() != ArchiveValue::Kind::Text) return failed("an archived dictionary has a key that is not a text");
                if (!decode(valueUids[i], depth + 1, value)) return false;
                // Through ArchiveDictionary::set, a repeated key keeps its first position and
                // takes the later value.
                dict.set(key.text().str(), std::move(value));
            }
            out = ArchiveValue(std::move(dict));
            return true;
        }
        case ClassKind::Array: {
            std::vector<std::uint64_t> uids;
            if (!values) return failed("an archived array lacks its objects");
            if (!refList(*values, uids)) return false;
            ArchiveArray items;
            items.reserve(uids.size());
            for (std::uint64_t u : uids) {
                ArchiveValue item;
                if (!decode(u, depth + 1, item)) return false;
                items.push_back(std::move(item));
            }
            out = ArchiveValue(std::move(items));
            return true;
        }
        case ClassKind::Date:
            // NS.time may be a real or an integer, in seconds since the reference date.
            if (!time || (time->type != BObject::Type::Real && time->type != BObject::Type::Int))
                return failed("an archived date has no time");
            if (time->type == BObject::Type::Int && !r_.intFits(*time)) return failed("an archived date is out of range");
            out = ArchiveValue::dateSinceReferenceDate(time->type == BObject::Type::Real
                                                           ? r_.realValue(*time)
                                                           : static_cast<double>(r_.intValue(*time)));
            return true;
        case ClassKind::Text:
        case ClassKind::Data: {
            // The content is either inline or the UID of another object, and it must decode to the
            // class's own kind: an NSString whose NS.string is data fails.
            const std::optional<BObject>& inner = kind == ClassKind::Text ? string : data;
            if (!inner) return failed("an archived text or data object has no content");
            ArchiveValue v;
            if (inner->type == BObject::Type::Uid) {
                if (!decode(r_.uidValue(*inner), depth + 1, v)) return false;
            } else if (!decodeScalar(*inner, v)) {
                return false;
            }
            const auto want = kind == ClassKind::Text ? ArchiveValue::Kind::Text : ArchiveValue::Kind::Data;
            if (v.kind() != want) return failed("an archived text or data object has content of another kind");
            out = std::move(v);
            return true;
        }
        case ClassKind::Unknown: break;
        }
        return failed("the archive holds an object of an unsupported class");
    }

    BplistReader& r_;
    const KeyedArchiveLimits& limits_;
    std::string* error_;
    BObject objects_;
    std::vector<std::optional<ArchiveValue>> memo_;
    std::vector<std::uint8_t> state_;
    std::map<std::uint64_t, ClassKind> classMemo_;
};

} // namespace

// Memory exhaustion is reported through the error text rather than escaping as an exception.
std::optional<ArchiveBuffer> archiveBufferWithRootObject(const ArchiveValue& root, std::string* error,
                                                         std::size_t maxDepth) {
    try {
        return Encoder(maxDepth, error).run(root);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory while writing the archive");
        return std::nullopt;
    }
}

std::optional<ArchiveBytes> archivedDataWithRootObject(const ArchiveValue& root, std::string* error,
                                                       std::size_t maxDepth) {
    try {
        const auto buffer = archiveBufferWithRootObject(root, error, maxDepth);
        if (!buffer) return std::nullopt;
        // Copies the bytes out, so libplist's buffer is freed when buffer leaves scope.
        return ArchiveBytes(buffer->bytes().begin(), buffer->bytes().end());
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory while writing the archive");
        return std::nullopt;
    }
}

std::optional<ArchiveValue> unarchiveObjectWithData(std::span<const std::uint8_t> data, std::string* error,
                                                    const KeyedArchiveLimits& limits) {
    try {
        // The reader and the decoder share one error pointer, and the decoder runs only on data
        // whose trailer passed open.
        BplistReader reader(data, error);
        if (!reader.open(limits)) return std::nullopt;
        return Decoder(reader, limits, error).run();
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory while reading the archive");
        return std::nullopt;
    }
}

} // namespace platform
