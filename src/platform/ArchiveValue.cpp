#include "platform/ArchiveValue.h"

#include <chrono>
#include <cmath>

namespace platform {

ArchiveValue::ArchiveValue(ArchiveDictionary dictionary)
    : kind_(Kind::Dictionary), storage_(std::make_shared<const ArchiveDictionary>(std::move(dictionary))) {}

ArchiveValue::ArchiveValue(ArchiveArray array)
    : kind_(Kind::Array), storage_(std::make_shared<const ArchiveArray>(std::move(array))) {}

ArchiveValue::ArchiveValue(Text text) : kind_(text.isNull() ? Kind::Null : Kind::Text), text_(std::move(text)) {}

ArchiveValue::ArchiveValue(ArchiveBytes bytes)
    : kind_(Kind::Data), storage_(std::make_shared<const ArchiveBytes>(std::move(bytes))) {}

ArchiveValue::ArchiveValue(std::shared_ptr<const ArchiveBytes> bytes)
    : kind_(bytes ? Kind::Data : Kind::Null), storage_(std::move(bytes)) {}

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

ArchiveValue ArchiveValue::date(TimePoint time) {
    return dateSinceReferenceDate(secondsSince1970(time) - kSecondsFrom1970To2001);
}

const ArchiveDictionary* ArchiveValue::dictionary() const {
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

std::int64_t ArchiveValue::integerValue() const {
    switch (kind_) {
    case Kind::Integer: return scalar_.integer_;
    case Kind::Boolean: return scalar_.boolean_ ? 1 : 0;
    default: return 0;
    }
}

double ArchiveValue::realValue() const {
    switch (kind_) {
    case Kind::Real: return scalar_.real_;
    case Kind::Integer: return static_cast<double>(scalar_.integer_);
    case Kind::Boolean: return scalar_.boolean_ ? 1.0 : 0.0;
    default: return 0.0;
    }
}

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
    return timeFromSecondsSince1970(scalar_.real_ + kSecondsFrom1970To2001);
}

bool operator==(const ArchiveValue& a, const ArchiveValue& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case ArchiveValue::Kind::Null: return true;
    case ArchiveValue::Kind::Dictionary: return *a.dictionary() == *b.dictionary();
    case ArchiveValue::Kind::Array: return *a.array() == *b.array();
    case ArchiveValue::Kind::Text: return a.text_ == b.text_;
    case ArchiveValue::Kind::Data: return a.storage_ == b.storage_ || *a.data() == *b.data();
    case ArchiveValue::Kind::Date:
    case ArchiveValue::Kind::Real:
        return a.scalar_.real_ == b.scalar_.real_ || (std::isnan(a.scalar_.real_) && std::isnan(b.scalar_.real_));
    case ArchiveValue::Kind::Integer: return a.scalar_.integer_ == b.scalar_.integer_;
    case ArchiveValue::Kind::Boolean: return a.scalar_.boolean_ == b.scalar_.boolean_;
    }
    return false;
}

void ArchiveDictionary::set(std::string key, ArchiveValue value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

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

bool operator==(const ArchiveDictionary& a, const ArchiveDictionary& b) {
    return a.entries_ == b.entries_;
}

} // namespace platform
