#pragma once

#include <memory>

namespace platform {

// An immutable, shared integer object. The model keeps some numbers (the 3D list index) as
// objects and compares them by identity, the way it compares texts; null stands for absent.
class Number {
public:
    Number() = default;
    Number(std::nullptr_t) {}
    static Number make(long long v) { Number n; n.p_ = std::make_shared<const long long>(v); return n; }

    bool isNull() const { return !p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }
    long long value() const { return p_ ? *p_ : 0; }
    int intValue() const { return static_cast<int>(value()); }
    bool sameObject(const Number& o) const { return p_ == o.p_; }

    friend bool operator==(const Number& a, const Number& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }

private:
    std::shared_ptr<const long long> p_;
};

} // namespace platform
