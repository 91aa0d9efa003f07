#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Text.h"

namespace platform {

class ArchiveValue;
class ArchiveDictionary;
using ArchiveArray = std::vector<ArchiveValue>;
using ArchiveBytes = std::vector<std::uint8_t>;

// One value of a keyed-archive object graph: a dictionary with text keys, an array, a text,
// byte data, a date or a number (integer, real or boolean); null stands for the archive's nil.
// Containers and data are held through shared immutable storage, so copying a value (a file
// dictionary with megabytes of file contents) is cheap; to change a container, copy it out
// (`*value.dictionary()`), change the copy and wrap it again.
class ArchiveValue {
public:
    enum class Kind { Null, Dictionary, Array, Text, Data, Date, Integer, Real, Boolean };

    ArchiveValue() = default;
    ArchiveValue(ArchiveDictionary dictionary);
    ArchiveValue(ArchiveArray array);
    ArchiveValue(Text text);
    ArchiveValue(const char* text) : ArchiveValue(Text(text)) {}
    ArchiveValue(std::string text) : ArchiveValue(Text(std::move(text))) {}
    ArchiveValue(ArchiveBytes bytes);
    ArchiveValue(std::shared_ptr<const ArchiveBytes> bytes);

    static ArchiveValue integer(std::int64_t value);
    static ArchiveValue real(double value);
    static ArchiveValue boolean(bool value);
    // A date, as the archive keeps it: seconds since 2001-01-01 00:00:00 UTC.
    static ArchiveValue dateSinceReferenceDate(double seconds);
    static ArchiveValue date(TimePoint time);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    // Typed access; null (or the empty value) when the value is of another kind.
    const ArchiveDictionary* dictionary() const;
    const ArchiveArray* array() const;
    Text text() const;
    const ArchiveBytes* data() const;
    std::shared_ptr<const ArchiveBytes> sharedData() const;
    std::int64_t integerValue() const;   // Integer (or Boolean as 0/1); 0 otherwise
    double realValue() const;            // Real or Integer; 0 otherwise
    bool boolValue() const;              // Boolean, or a number that is not zero
    double dateValue() const;            // seconds since the reference date; 0 unless Date
    // The date as a time point (the epoch unless Date); a date beyond the time point's range
    // gives its first or last instant.
    TimePoint timePoint() const;

    // Deep value equality (a date, a real and an integer compare only with their own kind).
    friend bool operator==(const ArchiveValue& a, const ArchiveValue& b);

private:
    Kind kind_ = Kind::Null;
    std::shared_ptr<const void> storage_;  // dictionary, array or bytes
    Text text_;
    union {
        std::int64_t integer_;
        double real_;
        bool boolean_;
    } scalar_{0};
};

// A dictionary with text keys that keeps its entries in insertion order (a replaced value keeps
// its key's place), so everything written from it comes out in a fixed order.
class ArchiveDictionary {
public:
    using Entry = std::pair<std::string, ArchiveValue>;

    ArchiveDictionary() = default;

    // Sets the value of a key: in place when the key is there, at the end otherwise.
    void set(std::string key, ArchiveValue value);
    bool remove(std::string_view key);
    const ArchiveValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // Equal keys with equal values in the same order.
    friend bool operator==(const ArchiveDictionary& a, const ArchiveDictionary& b);

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Archived texts are UTF-8. Decodes the well-formed UTF-8 sequence at `at` (no overlong forms,
// no surrogates, nothing above U+10FFFF) and moves `at` past it; nothing, `at` unchanged, for
// an ill-formed sequence.
std::optional<char32_t> nextUtf8CodePoint(std::string_view text, std::size_t& at);
bool isValidUtf8(std::string_view text);

// Seconds between 1970-01-01 and the archive's reference date 2001-01-01 (both UTC).
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

} // namespace platform
