#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// An immutable, shared UTF-8 text handle. A null handle stands for an absent value.
// Equality compares content; sameObject compares identity, for setters that skip
// only when handed the very object they already hold.
class Text {
public:
    Text() = default;
    Text(std::nullptr_t) {}
    Text(const char* s) : p_(s ? std::make_shared<const std::string>(s) : nullptr) {}
    Text(std::string s) : p_(std::make_shared<const std::string>(std::move(s))) {}
    Text(std::string_view s) : p_(std::make_shared<const std::string>(s)) {}

    bool isNull() const { return !p_; }
    bool present() const { return static_cast<bool>(p_); }
    explicit operator bool() const { return present(); }

    // The content; the empty string when absent.
    const std::string& str() const;
    std::string_view view() const { return p_ ? std::string_view(*p_) : std::string_view(); }
    const char* c_str() const { return str().c_str(); }
    std::size_t length() const { return p_ ? p_->size() : 0; }
    bool empty() const { return !p_ || p_->empty(); }

    bool sameObject(const Text& other) const { return p_ == other.p_; }

    // Content equality in the style of the original model: an absent text equals nothing,
    // not even another absent text.
    bool isEqualTo(const Text& other) const { return p_ && other.p_ && *p_ == *other.p_; }

    // Value equality for tests and containers: two absent texts are equal.
    friend bool operator==(const Text& a, const Text& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }
    friend bool operator==(const Text& a, std::string_view b) { return a.p_ && *a.p_ == b; }
    friend bool operator==(const Text& a, const char* b) { return a.p_ && b && *a.p_ == b; }

    // The integer value of the text: the leading decimal digits after optional blanks and a
    // sign; 0 when there are none or the text is absent. Saturates at the limits of int.
    int intValue() const;

    // The text as written into XML: "(null)" when absent.
    const std::string& orNull() const;

private:
    std::shared_ptr<const std::string> p_;
};

// The decimal text of an integer ("%d": no grouping, a leading "-" for negative numbers).
Text stringWithInt(long long value);

} // namespace platform
