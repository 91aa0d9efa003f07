/*
 * Implements the tagged value of a keyed-archive graph, its insertion-ordered dictionary and a
 * UTF-8 check. A value keeps its kind in kind_ and its payload in one of three places: containers
 * and bytes behind the type-erased storage_ pointer, text in text_, and numbers, booleans and
 * dates in the scalar_ union. Every accessor checks kind_ before it reads a slot, so reading the
 * wrong kind yields null, empty or zero. ArchiveDictionary keeps a vector of entries for their
 * order and an index from each key to its position, and every change must keep the two in step.
 */
#include "platform/ArchiveValue.h"

#include <chrono>
#include <cmath>

namespace platform {

ArchiveValue::ArchiveValue(ArchiveDictionary dictionary)
    : kind_(Kind::Dictionary), storage_(std::make_shared<const ArchiveDictionary>(std::move(dictionary))) {}

ArchiveValue::ArchiveValue(ArchiveArray array)
    : kind_(Kind::Array), storage_(std::make_shared<const ArchiveArray>(std::move(array))) {}

// A null Text gives a Null value, so it is archived as nil rather than as a text.
ArchiveValue::ArchiveValue(Text text) : kind_(text.isNull() ? Kind::Null : Kind::Text), text_(std::move(text)) {}

ArchiveValue::ArchiveValue(ArchiveBytes bytes)
    : kind_(Kind::Data), storage_(std::make_shared<const ArchiveBytes>(std::move(bytes))) {}

// A null pointer gives a Null value; otherwise the bytes are shared with the caller's pointer, not
// copied.
ArchiveValue::ArchiveValue(std::shared_ptr<const ArchiveBytes> bytes)
    : kind_(bytes ? Kind::Data : Kind::Null), storage_(std::move(bytes)) {}

// Starts from a default Null value and is then retagged, so storage_ and text_ stay empty for
// scalars.
ArchiveValue ArchiveValue::integer(std::int64_t value) {
    ArchiveValue v;
    v.kind_ = Kind::Integer;
    v.scalar_.integer_ = value;
    return v;
}

ArchiveValue ArchiveValue::real(double value) {
    ArchiveValue v;
    v.kind_ = Kind::Real;
    v.scalar_.real_ = value;
    return v;
}

ArchiveValue ArchiveValue::boolean(bool value) {
    ArchiveValue v;
    v.kind_ = Kind::Boolean;
    v.scalar_.boolean_ = value;
    return v;
}

ArchiveValue ArchiveValue::dateSinceReferenceDate(double seconds) {
    ArchiveValue v;
    v.kind_ = Kind::Date;
    v.scalar_.real_ = seconds;
    return v;
}

// Shifts to the archive's epoch by subtracting the offset: a time point kSecondsFrom1970To2001
// seconds after the Unix epoch gives 0.
ArchiveValue ArchiveValue::date(TimePoint time) {
    return dateSinceReferenceDate(secondsSince1970(time) - kSecondsFrom1970To2001);
}

const ArchiveDictionary* ArchiveValue::dictionary() const {
    // The cast from const void is sound only because kind_ records which type storage_ was built
    // with.
    return kind_ == Kind::Dictionary ? static_cast<const ArchiveDictionary*>(storage_.get()) : nullptr;
}

const ArchiveArray* ArchiveValue::array() const {
    return kind_ == Kind::Array ? static_cast<const ArchiveArray*>(storage_.get()) : nullptr;
}

Text ArchiveValue::text() const {
    return kind_ == Kind::Text ? text_ : Text();
}

const ArchiveBytes* ArchiveValue::data() const {
    return kind_ == Kind::Data ? static_cast<const ArchiveBytes*>(storage_.get()) : nullptr;
}

std::shared_ptr<const ArchiveBytes> ArchiveValue::sharedData() const {
    if (kind_ != Kind::Data) return nullptr;
    return std::static_pointer_cast<const ArchiveBytes>(storage_);
}

// A Real or a Date gives 0 here, not a truncated number.
std::int64_t ArchiveValue::integerValue() const {
    switch (kind_) {
    case Kind::Integer: return scalar_.integer_;
    case Kind::Boolean: return scalar_.boolean_ ? 1 : 0;
    default: return 0;
    }
}

// A Date gives 0 here; its seconds come only from dateValue.
double ArchiveValue::realValue() const {
    switch (kind_) {
    case Kind::Real: return scalar_.real_;
    case Kind::Integer: return static_cast<double>(scalar_.integer_);
    case Kind::Boolean: return scalar_.boolean_ ? 1.0 : 0.0;
    default: return 0.0;
    }
}

// NaN compares unequal to 0.0, so a NaN real gives true.
bool ArchiveValue::boolValue() const {
    switch (kind_) {
    case Kind::Boolean: return scalar_.boolean_;
    case Kind::Integer: return scalar_.integer_ != 0;
    case Kind::Real: return scalar_.real_ != 0.0;
    default: return false;
    }
}

double ArchiveValue::dateValue() const {
    return kind_ == Kind::Date ? scalar_.real_ : 0.0;
}

TimePoint ArchiveValue::timePoint() const {
    if (kind_ != Kind::Date) return TimePoint();
    // Dates come from files: one beyond what a time point holds gives its first or last
    // instant (not an overflow), and a date that is not a number gives the epoch.
    const double seconds = scalar_.real_ + kSecondsFrom1970To2001;
    // 0.999 of the largest time point, in seconds, keeps the later conversion clear of the
    // duration's edge.
    const double limit = std::chrono::duration<double>(TimePoint::duration::max()).count() * 0.999;
    // NaN is tested first, because it fails both comparisons below and would otherwise reach the
    // conversion.
    if (std::isnan(seconds)) return TimePoint();
    if (seconds >= limit) return TimePoint::max();
    if (seconds <= -limit) return TimePoint::min();
    return timeFromSecondsSince1970(seconds);
}

// The kinds must match first, so integer 1 and real 1.0 differ; the switch then reads only the
// slot that the kind uses.
bool operator==(const ArchiveValue& a, const ArchiveValue& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case ArchiveValue::Kind::Null: return true;
    case ArchiveValue::Kind::Dictionary: return *a.dictionary() == *b.dictionary();
    case ArchiveValue::Kind::Array: return *a.array() == *b.array();
    case ArchiveValue::Kind::Text: return a.text_ == b.text_;
    // Two values sharing one storage skip the byte comparison.
    case ArchiveValue::Kind::Data: return a.storage_ == b.storage_ || *a.data() == *b.data();
    case ArchiveValue::Kind::Date:
    case ArchiveValue::Kind::Real:
        // NaN equals NaN here, so a value read back from an archive compares equal to itself.
        return a.scalar_.real_ == b.scalar_.real_ || (std::isnan(a.scalar_.real_) && std::isnan(b.scalar_.real_));
    case ArchiveValue::Kind::Integer: return a.scalar_.integer_ == b.scalar_.integer_;
    case ArchiveValue::Kind::Boolean: return a.scalar_.boolean_ == b.scalar_.boolean_;
    }
    return false;
}

// Replacing a value keeps the entry's place. A new key's index is the vector's size before the
// push, which emplace_back then fills.
void ArchiveDictionary::set(std::string key, ArchiveValue value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

// Erasing from the vector shifts every later entry down by one, so their recorded positions are
// decremented: removing b from a, b, c moves c from 2 to 1. The cost is linear in the size.
bool ArchiveDictionary::remove(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& slot : index_)
        if (slot.second > at) --slot.second;
    return true;
}

const ArchiveValue* ArchiveDictionary::find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes, are rejected at once; the
// mask keeps the lead byte's payload bits. For C3 A9, 0x03 shifted left by 6 and joined with 0x29
// gives U+00E9.
std::optional<char32_t> nextUtf8CodePoint(std::string_view s, std::size_t& at) {
    if (at >= s.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(s[at]);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) { len = 1; cp = c; }
    else if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1Fu; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0Fu; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07u; }
    else return std::nullopt;
    // at is below the size here, so the subtraction cannot wrap.
    if (s.size() - at < len) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[at + k]);
        if ((cc & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Rejects overlong 3- and 4-byte forms and values past U+10FFFF; overlong 2-byte forms were
    // already excluded by the lead-byte ranges.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
    // at moves only on success, which lets isValidUtf8 stop on the first ill-formed sequence.
    at += len;
    return cp;
}

bool isValidUtf8(std::string_view s) {
    std::size_t at = 0;
    while (at < s.size())
        if (!nextUtf8CodePoint(s, at)) return false;
    return true;
}

// Compares only the entry vectors, since the index is derived from them; the same keys in another
// order are unequal.
bool operator==(const ArchiveDictionary& a, const ArchiveDictionary& b) {
    return a.entries_ == b.entries_;
}

} // namespace platform
